# Writes the manual page (gzipped) and the bash completion, as the tool prints them:
#   cmake -DTOOL=<kinetra> -DMANUAL=<kinetra.1.gz> -DCOMPLETION=<file> -P tool_pages.cmake
function(print_to option file)
  execute_process(COMMAND ${TOOL} ${option} OUTPUT_VARIABLE text RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "${TOOL} ${option} failed (${code})")
  endif()
  file(WRITE ${file} "${text}")
endfunction()

print_to(--bash-completion ${COMPLETION}.new)
file(RENAME ${COMPLETION}.new ${COMPLETION})
print_to(--manual-page ${MANUAL}.new)
# gzip -n leaves the name and the time out of the header, so the bytes depend on the text alone.
execute_process(COMMAND gzip -9nc ${MANUAL}.new OUTPUT_FILE ${MANUAL} RESULT_VARIABLE code)
file(REMOVE ${MANUAL}.new)
if(NOT code EQUAL 0)
  file(REMOVE ${MANUAL})
  message(FATAL_ERROR "gzip failed (${code})")
endif()

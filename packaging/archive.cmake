# CPack's External generator hands this script a staged install tree; it writes the archive
# (CPACK_KNT_ARCHIVE: tar.gz or zip) with one top folder named as the package, in a fixed
# form: entries in name order, owned by root, directories and programs 0755, other files 0644,
# every entry dated SOURCE_DATE_EPOCH (the time of the commit under `make dist`). The same tree
# therefore always gives the same bytes.

set(name ${CPACK_PACKAGE_FILE_NAME})
set(root ${CPACK_TOPLEVEL_DIRECTORY}/archive-root)
set(archive ${CPACK_TOPLEVEL_DIRECTORY}/${name}.${CPACK_KNT_ARCHIVE})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP epoch "%s" UTC)
endif()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${root} RESULTS_VARIABLE codes)
  foreach(code ${codes})
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "archive: ${ARGN} failed (${codes})")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${root} ${archive})
file(MAKE_DIRECTORY ${root})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${root}/${name})
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/${name}/*)
list(APPEND entries ${name})
list(SORT entries)

run(chmod -R u=rwX,go=rX ${name})
run(touch -h -d @${epoch} ${entries})
if(CPACK_KNT_ARCHIVE STREQUAL "tar.gz")
  run(tar --create --format=gnu --no-recursion --owner=root:0 --group=root:0 --mtime=@${epoch}
          --file=- ${entries}
      COMMAND gzip -9n
      OUTPUT_FILE ${archive})
elseif(CPACK_KNT_ARCHIVE STREQUAL "zip")
  # Zip stores local times: read in UTC. -X leaves out the owner and the extra time fields.
  run(${CMAKE_COMMAND} -E env TZ=UTC zip -X -q ${archive} ${entries})
else()
  message(FATAL_ERROR "archive: CPACK_KNT_ARCHIVE is \"${CPACK_KNT_ARCHIVE}\", not tar.gz or zip")
endif()
file(REMOVE_RECURSE ${root})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})

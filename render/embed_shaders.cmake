# Turns GLSL files into C++ string literals, so that no shader is read from disk at run time.
# Usage: cmake -DOUT=<file.h> -DSHADERS="<NAME>=<path>|..." -P embed_shaders.cmake
# Each <NAME> becomes a macro expanding to the file's text as one string literal (every byte
# a \x escape), which render/shader_sources.cpp joins with the version line and, for the
# effect, the uniform layout.

set(body "// Generated from render/shaders/*.glsl by render/embed_shaders.cmake. Do not edit.\n")
string(APPEND body "#pragma once\n")
# CMake's regular expressions have no {n}: spell out the sixteen bytes of one row.
string(REPEAT "\\\\x[0-9a-f][0-9a-f]" 16 row)

string(REPLACE "|" ";" entries "${SHADERS}")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  # Sixteen bytes to a line keeps the generated file readable in a diff or a debugger. Every
  # escape has exactly two digits, so no escape can run into the next line's bytes.
  string(REGEX REPLACE "(${row})" "\\1\" \\\\\n  \"" bytes "${bytes}")
  get_filename_component(file "${path}" NAME)
  string(APPEND body "\n// ${file}\n#define ${name} \\\n  \"${bytes}\"\n")
endforeach()

# Rewrite only on change, so that an unchanged shader set does not rebuild its users.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL body)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${body}")

# Turns GLSL files into C++ character arrays, so that no shader is read from disk at run time.
# Usage: cmake -DOUT=<file.cpp> -DSHADERS="<NAME>=<path>|..." -P embed_shaders.cmake
# Each <NAME> becomes `const char knt::<NAME>[]`, nul-terminated.

set(body "// Generated from render/shaders/*.glsl by render/embed_shaders.cmake. Do not edit.\n")
string(APPEND body "#include \"render/shader_sources.h\"\n\nnamespace knt {\n")
# CMake's regular expressions have no {n}: spell out the sixteen bytes of one row.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 row)

string(REPLACE "|" ";" entries "${SHADERS}")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes to a line keeps the generated file readable in a diff or a debugger.
  string(REGEX REPLACE "(${row})" "\\1\n  " bytes "${bytes}")
  get_filename_component(file "${path}" NAME)
  string(APPEND body "\n// ${file}\nconst char ${name}[] = {\n  ${bytes}0x00};\n")
endforeach()
string(APPEND body "\n}  // namespace knt\n")

# Rewrite only on change, so that an unchanged shader set does not rebuild its users.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL body)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${body}")

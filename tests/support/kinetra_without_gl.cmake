# knt_kinetra_without_gl: the Kinetra plug-in with plugMain, minus its GL side (see
# kinetra_without_gl.cpp), for host-abuse suites and fuzz targets that run without GL.
if(NOT TARGET knt_kinetra_without_gl)
  add_library(knt_kinetra_without_gl OBJECT
    ${PROJECT_SOURCE_DIR}/plugin/Kinetra.cpp
    ${PROJECT_SOURCE_DIR}/plugin/plugin_info.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/kinetra_without_gl.cpp)
  target_link_libraries(knt_kinetra_without_gl PUBLIC ffgl knt_core knt_clock knt_plugin_gl PRIVATE knt_warnings knt_version)
endif()

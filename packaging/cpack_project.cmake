# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# The .deb depends on the libraries the tool and the module link, as dpkg-shlibdeps names them.
# CPack can find them itself (CPACK_DEBIAN_PACKAGE_SHLIBDEPS), but that scan also makes a
# package with a shared object under /usr/lib run ldconfig when it is installed and removed,
# and the module there is a plug-in that nothing links, not a library of the linker's path.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work ${CPACK_KNT_WORK_DIR}/shlibdeps)
  file(REMOVE_RECURSE ${work})
  # dpkg-shlibdeps reads the package's name from a debian/control, which may be empty.
  file(MAKE_DIRECTORY ${work}/debian)
  file(TOUCH ${work}/debian/control)
  execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_KNT_LINKED_FILES} WORKING_DIRECTORY ${work}
                  OUTPUT_VARIABLE found ERROR_VARIABLE problems RESULT_VARIABLE code)
  file(REMOVE_RECURSE ${work})
  if(NOT code EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps could not name the libraries the tool and the module link: ${problems}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
endif()

# Read by cpack once per generator. The .deb installs every component but
# "licence": its licence text is in usr/share/doc/zova/copyright.
if(CPACK_GENERATOR STREQUAL "DEB")
  # One entry: build directory, project, component (ALL), subdirectory.
  list(LENGTH CPACK_INSTALL_CMAKE_PROJECTS n)
  if(NOT n EQUAL 4)
    message(FATAL_ERROR "one install project expected: ${CPACK_INSTALL_CMAKE_PROJECTS}")
  endif()
  list(REMOVE_AT CPACK_INSTALL_CMAKE_PROJECTS 2)
  list(INSERT CPACK_INSTALL_CMAKE_PROJECTS 2 Unspecified)
endif()

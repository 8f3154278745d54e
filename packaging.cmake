# `make package`: a Debian package of the installed programs and man pages.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "drav-utilities")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DRAV layout system utilities: cell transfer, stream, plotter, expander")
set(CPACK_PACKAGE_DESCRIPTION
  "The five utility programs of the DRAV integrated-circuit layout system:\n"
  "pxf moves cells between a drawing's internal files and PXF text files,\n"
  "strmout and strmin write and read GDSII (Calma stream) files, plotgl draws a\n"
  "cell as HP-GL on a pen plotter or into a plot file, and sizer grows or shrinks\n"
  "one layer's geometry. Also the templates of a new drawing and a default plot\n"
  "configuration, in /usr/share/drav-utilities.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "DRAV utilities maintainers <drav-utilities@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
# The libraries the programs link (ncursesw; the C++ run time is linked in),
# found by dpkg-shlibdeps when it is there.
find_program(DRAV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DRAV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6, libtinfo6")
endif()
include(CPack)

# What Debian asks of every package beside the programs: the copyright file
# and the changelog (compressed, as the man pages are).
set(DRAV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${DRAV_DOC_DIR})
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${DRAV_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${DRAV_DOC_DIR})

# A Debian package of the program and its SDL module (tools/package.sh builds
# it): dpkg-shlibdeps reads the dependencies of both, so the package depends on
# libsdl2 through the module although the program itself does not link it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harmonimeter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reference-pitch tuner for the six-string guitar")
set(CPACK_PACKAGE_CONTACT "Harmonimeter developers <harmonimeter@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)

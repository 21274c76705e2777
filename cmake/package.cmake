# `cmake --build build --target package`: a Debian package of everything `cmake --install` puts
# in place, named qvr-tester_<version>_<architecture>.deb, its run-time dependencies found by
# dpkg-shlibdeps from the programs' libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvr-tester)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "QVR Tester")
set(CPACK_PACKAGE_CONTACT "QVR Tester developers <qvr-tester@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "test bench for yacht race scoring by performance curves")
# The long description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "QVR Tester shows what the QVR scoring module does with a fleet and a course:
it browses rating certificate collections with each boat's performance
curves and polar diagram, edits and scores races, and exports polars for
navigation and routing programs. The package holds the desktop program
TestQVR and the command-line tool qvr.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: Qt loads its window-system plugins at run time, and the
# published results page asks for Liberation Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, adwaita-icon-theme")
set(CPACK_STRIP_FILES ON)
include(CPack)

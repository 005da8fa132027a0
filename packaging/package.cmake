# The Debian package that `make package` builds: the installed files under
# /usr, with the shared libraries' packages (Qt, the C++ runtime) found by
# dpkg-shlibdeps rather than listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan-world)
set(CPACK_PACKAGE_VENDOR "Korvan World developers")
set(KORVAN_PACKAGE_MAINTAINER "Korvan World developers <korvan-world@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${KORVAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "tile world game window and the veq databank tool")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Korvan World is a game window that shows a 12 x 10 view onto a tile world\n"
  "kept in databanks: plain key=value text files that several programs share.\n"
  "The package holds the window (korvan-world), veq, the command-line host of\n"
  "the platform's modules, and demo-world, which lays out a demo world.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

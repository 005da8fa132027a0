# The Debian packages that `make package` (and `make sdk`, the library's
# alone) builds, one for each install component, in the manner of the
# archive:
#   korvan-world  the programs, their manual pages, desktop entry and guides
#                 (component "programs"; not in the library-only build);
#   libveq1       the runtime library libveq.so.1, named after its soname
#                 (component "library"), with its symbols and shlibs files
#                 so that programs built against it depend on it;
#   libveq-dev    headers, the libveq.so link, libveq.a, the CMake package,
#                 veq.pc, the guide and the examples (component
#                 "development");
#   python3-veq   the Python module veq over the C API (component "python");
#   libveq-doc    the reference of the headers, when doxygen is there
#                 (component "documentation").
# Dependencies on other packages' libraries (Qt, the C++ runtime) are found
# by dpkg-shlibdeps rather than listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan-world)
set(CPACK_PACKAGE_VENDOR "Korvan World developers")
set(CPACK_PACKAGE_CONTACT ${KORVAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development python)
if(NOT KORVAN_LIBRARY_ONLY)
  list(PREPEND CPACK_COMPONENTS_ALL programs)
endif()
if(KORVAN_DOXYGEN)
  list(APPEND CPACK_COMPONENTS_ALL documentation)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(library_package libveq${VEQ_SOVERSION})
# CPack writes no Multi-Arch field; multiarch.cmake adds it to these
# packages once they are made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/multiarch.cmake)
set(CPACK_KORVAN_MULTIARCH_SAME ${library_package} libveq-dev)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME korvan-world)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
    "${library_package} (>= ${PROJECT_VERSION})")
# korvan-turns links libveq.so.1, which dpkg-shlibdeps finds in the build
# (the package above, not yet installed, provides it).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src/api)
string(CONCAT CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "tile world game window and the veq databank tool\n"
  "Korvan World is a game window that shows a 12 x 10 view onto a tile world\n"
  "kept in databanks: plain key=value text files that several programs share.\n"
  "The package holds the window (korvan-world), veq, the command-line host of\n"
  "the platform's modules, demo-world, which lays out a demo world, and\n"
  "korvan-turns, the demo's game program.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The ldconfig trigger that Debian's policy asks of a library package, and
# the symbols file (packaging/CMakeLists.txt writes it from
# src/api/libveq.symbols).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/library/triggers
    ${CMAKE_CURRENT_BINARY_DIR}/debian/library/symbols)
string(CONCAT CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "VEQ platform modules (runtime library)\n"
  "libveq holds the modules that every program of the VEQ platform carries:\n"
  "the databank store of key=value text files shared by many programs on many\n"
  "computers, the status registry, log files, interface files, console\n"
  "messaging and record operations. This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libveq-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${library_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "VEQ platform modules (development files)\n"
  "libveq holds the modules that every program of the VEQ platform carries:\n"
  "the databank store, the status registry, log and interface files, console\n"
  "messaging and record operations. This package holds what a program in C\n"
  "or C++ is built with: the headers, the static library, the CMake package\n"
  "(find_package(Veq)), the pkg-config file (veq), the guide and examples.")

# The module loads libveq.so.1 through ctypes, which dpkg-shlibdeps cannot
# see: the dependency is written here.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-veq)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3:any, ${library_package} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
  "VEQ platform modules (Python module)\n"
  "libveq holds the modules that every program of the VEQ platform carries:\n"
  "the databank store, the status registry, log and interface files, console\n"
  "messaging and record operations. This package holds the module veq, which\n"
  "offers them to Python programs over the library's C API, and an example.")

set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_NAME libveq-doc)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_SHLIBDEPS OFF)
string(CONCAT CPACK_COMPONENT_DOCUMENTATION_DESCRIPTION
  "VEQ platform modules (reference)\n"
  "libveq holds the modules that every program of the VEQ platform carries.\n"
  "This package holds the reference of its C and C++ headers in HTML, with\n"
  "the guide to writing a program of the platform.")
include(CPack)

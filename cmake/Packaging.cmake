# SPDX-License-Identifier: Zlib
# Debian packages of the native build: `cpack -G DEB` in the build folder
# makes three, one for each install component:
#   libpellicor1     (lib)  the shared library libpellicor.so.1
#   libpellicor-dev  (dev)  the header, the link libpellicor.so, the CMake
#                           package, the pkg-config file, an example host
#   pellicor         (cli)  the command, its manual pages, its bash completion
# each with its copyright and changelog in /usr/share/doc/PACKAGE.
# The Windows build makes its ZIP in Install.cmake instead.
if(WIN32)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)

set(PELLICOR_PACKAGE_MAINTAINER "Pellicor developers <pellicor@example.org>"
  CACHE STRING "Maintainer field of the Debian packages")
set(PELLICOR_DEB_RELEASE 1)

set(_pellicor_packages libpellicor1 libpellicor-dev)
set(_pellicor_components lib dev)
if(TARGET pellicor_cli)
  list(APPEND _pellicor_packages pellicor)
  list(APPEND _pellicor_components cli)
  add_subdirectory(packaging/man)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/pellicor
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT cli)
  # The schema of scan --json, for scripts that check what they read.
  install(FILES ${PROJECT_SOURCE_DIR}/schema/pellicor-scan.schema.json
    DESTINATION ${CMAKE_INSTALL_DATADIR}/pellicor COMPONENT cli)
endif()
add_subdirectory(packaging/debian)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/example/host-posix.c
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libpellicor-dev/examples COMPONENT dev)

# Only a top-level build packages; a project that takes Pellicor in as a
# subfolder makes its own.
if(NOT CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellicor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pellicor developers")
set(CPACK_PACKAGE_CONTACT ${PELLICOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${_pellicor_components})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELLICOR_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE pellicor)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds what the library and the command need at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(_pellicor_deb_version ${PROJECT_VERSION}-${PELLICOR_DEB_RELEASE})

# The first line is the synopsis; CPack indents the rest and turns each
# empty line into the " ." that separates paragraphs.
set(_pellicor_about [[
Pellicor rescues damaged DVD-Video title files (VOB files, MPEG-2 program
streams in 2048-byte packs) from scratched discs, failing drives and broken
copies. It finds the first good cell, copies every well-formed pack into a
new file while passing over the damage between them, and re-stamps the
clock (SCR, PTS, DTS) so that the result plays straight through.]])

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libpellicor1)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION "repair library for damaged DVD-Video title files (VOB)
${_pellicor_about}

This package holds the shared library, for programs that repair title
files themselves.")
# The shlibs file lets packages built against the library depend on it;
# the trigger has ldconfig run once for all libraries installed together.
# (Only the library's package holds a shared object to list.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpellicor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpellicor1 (= ${_pellicor_deb_version})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "repair library for damaged DVD-Video title files - development files
${_pellicor_about}

This package holds what programs that use the library are built with:
the C header pellicor.h, the CMake package Pellicor (target
Pellicor::pellicor), the pkg-config file pellicor.pc and an example host.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME pellicor)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION video)
set(CPACK_DEBIAN_CLI_DESCRIPTION "repair damaged DVD-Video title files (VOB)
${_pellicor_about}

This package holds the command pellicor: 'pellicor repair' repairs one
file or many at once, 'pellicor scan' tells what is wrong with a file
without writing anything (also as JSON), and --rescue reads on past the
unreadable sectors of a failing disc.")

include(CPack)

# SPDX-License-Identifier: Zlib
# libdvdread for pellicor.exe: Debian ships it for Linux only, so its source
# package (fetched once by scripts/install-deps.sh; nothing is downloaded
# here) is cross-built with the toolchain that builds the DLL, as a static
# library. Only the disc component links it: Pellicor.dll never does
# (tests/packaging/check-dll-no-disc-reader.sh).
include(ExternalProject)

set(PELLICOR_DVDREAD_SOURCE /var/cache/pellicor/libdvdread/source CACHE PATH
  "libdvdread's unpacked Debian source package (scripts/install-deps.sh)")
if(NOT EXISTS ${PELLICOR_DVDREAD_SOURCE}/configure)
  message(FATAL_ERROR "libdvdread's source is not at ${PELLICOR_DVDREAD_SOURCE}: run scripts/install-deps.sh, "
    "or point PELLICOR_DVDREAD_SOURCE at an unpacked libdvdread source")
endif()

set(_prefix ${CMAKE_BINARY_DIR}/libdvdread)
set(_triple i686-w64-mingw32)
# libdvdcss stays out: this command reads no encrypted disc.
ExternalProject_Add(pellicor_dvdread_build
  SOURCE_DIR ${PELLICOR_DVDREAD_SOURCE}
  BINARY_DIR ${_prefix}/build
  INSTALL_DIR ${_prefix}
  DOWNLOAD_COMMAND ""
  UPDATE_COMMAND ""
  CONFIGURE_COMMAND <SOURCE_DIR>/configure --quiet --host=${_triple} --prefix=<INSTALL_DIR>
    --disable-shared --enable-static --without-libdvdcss --disable-apidoc
    CC=${CMAKE_C_COMPILER} "CFLAGS=-O2 -g"
  BUILD_COMMAND make -s
  INSTALL_COMMAND make -s install
  BUILD_BYPRODUCTS ${_prefix}/lib/libdvdread.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${_prefix}/include)
add_library(pellicor_dvdread STATIC IMPORTED GLOBAL)
set_target_properties(pellicor_dvdread PROPERTIES
  IMPORTED_LOCATION ${_prefix}/lib/libdvdread.a
  INTERFACE_INCLUDE_DIRECTORIES ${_prefix}/include)
add_dependencies(pellicor_dvdread pellicor_dvdread_build)

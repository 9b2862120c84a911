# SPDX-License-Identifier: Zlib
# The install folders, decided once for every part that installs: Debian's
# multiarch library folder (lib/x86_64-linux-gnu) whatever the prefix, as
# GNUInstallDirs picks it only for /usr, and the packages and
# `cmake --install --prefix` should lay the library out alike. Included
# before the first part that needs them, since GNUInstallDirs caches what
# it first decides.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

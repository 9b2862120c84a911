#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the package's example host with MinGW-w64 through the unpacked
# package's CMake package and through its pkg-config file, and runs both
# under Wine.
#   check-mingw-package.sh SOURCE_DIR PACKAGE_DIR WORK_DIR CASES_DIR EMULATOR OBJDUMP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package-steps.sh"
src=${1:?usage: check-mingw-package.sh SOURCE_DIR PACKAGE_DIR WORK_DIR CASES_DIR EMULATOR OBJDUMP}
pkg=${2:?} work=${3:?} cases=${4:?} emulator=${5:?} objdump=${6:?}
rm -rf "$work"
mkdir -p "$work"

# Only the package's .pc file, none of this machine's.
PKG_CONFIG_LIBDIR=$pkg/lib/pkgconfig cmake -S "$here/mingw-package" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-i686.cmake" -DPELLICOR_PACKAGE="$pkg" >"$work/configure.log"
cmake --build "$work/build" >"$work/build.log"
echo "find_package(Pellicor) and pkg-config hosts: built"

for host in host_cmake host_pc; do
  check_plain_imports "$objdump" "$work/build/$host.exe"
  mkdir -p "$work/$host"
  cp "$work/build/$host.exe" "$pkg/bin/Pellicor.dll" "$work/$host/"
  repair_like_native "$emulator" "$cases" "$work/$host" "$work/$host/$host.exe"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the native library into a prefix of its own, builds the
# reference driver against the installed package (CMake package and
# pkg-config file both), and repairs the damaged sources with it.
#   native-reference.sh SOURCE_DIR WORK_DIR STREAMS_DIR [BUILT_TREE]
# Without BUILT_TREE the native library is configured and built first in
# WORK_DIR/lib-build. The results land in WORK_DIR/cases.
set -euo pipefail
src=${1:?usage: native-reference.sh SOURCE_DIR WORK_DIR STREAMS_DIR [BUILT_TREE]}
work=${2:?} streams=${3:?} built=${4:-}
prefix=$work/prefix
rm -rf "$prefix" "$work/consumer" "$work/cases" "$work/cases-pc"
mkdir -p "$work/cases" "$work/cases-pc"

if [ -z "$built" ]; then
  built=$work/lib-build
  cmake -S "$src" -B "$built" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLICOR_BUILD_TESTS=OFF -DPELLICOR_BUILD_CLI=OFF >"$work/lib-configure.log"
  cmake --build "$built" --target pellicor >"$work/lib-build.log"
fi
cmake --install "$built" --prefix "$prefix" >"$work/install.log"

# The library's part of the package; other parts of the project (the
# command) may install beside it.
# The library folder is the build's: lib, or Debian's multiarch folder.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$built/CMakeCache.txt")
expected=$(sed "s|^lib/|$libdir/|" <<'EOF'
include/pellicor.h
lib/cmake/Pellicor/PellicorConfig.cmake
lib/cmake/Pellicor/PellicorConfigVersion.cmake
lib/cmake/Pellicor/PellicorTargets-CONFIG.cmake
lib/cmake/Pellicor/PellicorTargets.cmake
lib/libpellicor.so
lib/libpellicor.so.1
lib/libpellicor.so.1.0.0
lib/pkgconfig/pellicor.pc
EOF
)
actual=$(cd "$prefix" && find . \( -type f -o -type l \) | sed -e "s|^\./||" -e "s|PellicorTargets-[a-z]*\.cmake|PellicorTargets-CONFIG.cmake|" | LC_ALL=C sort)
missing=$(LC_ALL=C comm -23 <(echo "$expected") <(echo "$actual"))
if [ -n "$missing" ]; then
  echo "the package lacks:" >&2
  echo "$missing" >&2
  exit 1
fi
[ -L "$prefix/$libdir/libpellicor.so" ] && [ -L "$prefix/$libdir/libpellicor.so.1" ] || {
  echo "libpellicor.so and libpellicor.so.1 must be links to the versioned file" >&2
  exit 1
}
echo "package layout: ok"

PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig cmake -S "$src/tests/winhost/native" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer-configure.log"
cmake --build "$work/consumer" >"$work/consumer-build.log"
echo "find_package(Pellicor) and pkg-config consumers: built"

"$work/consumer/native_reference" "$streams" "$work/cases"
# The pkg-config build links by -L/-l without a run path.
LD_LIBRARY_PATH=$prefix/$libdir "$work/consumer/native_reference_pc" "$streams" "$work/cases-pc" >/dev/null
for f in "$work"/cases/*.native.*; do
  cmp "$f" "$work/cases-pc/${f##*/}"
done
echo "both consumers repair alike"

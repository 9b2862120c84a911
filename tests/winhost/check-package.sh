#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the release ZIP of the Windows build with cpack and unpacks it into
# WORK_DIR/pellicor-win32, where the other package checks take it from.
# Checks its layout and the packaged DLL's export table, builds the example
# host against the MinGW import library and runs it, and runs the command.
#   check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package-steps.sh"
build=${1:?usage: check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR}
work=${2:?} cc=${3:?} objdump=${4:?} cases=${5:?} emulator=${6:?}
pkg=$work/pellicor-win32
rm -rf "$work"
mkdir -p "$work/run" "$work/unzip"

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/zip") >"$work/cpack.log"
zip=$(ls "$work"/zip/pellicor-*-win32.zip)
python3 -m zipfile -e "$zip" "$work/unzip"
mv "$work"/unzip/pellicor-*-win32 "$pkg"
echo "made and unpacked ${zip##*/}"

expected="LICENSE.txt
README.txt
THIRD-PARTY.txt
bin/Pellicor.dll
bin/pellicor.exe
example/host.c
include/pellicor.h
lib/Pellicor.def
lib/Pellicor.lib
lib/libPellicor.dll.a"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the package holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "package layout: ok"

# The export table of the DLL as shipped.
cmake -DTOOL="$objdump" -DLIBRARY="$pkg/bin/Pellicor.dll" -DKIND=pe -P "$here/check-exports.cmake"

"$cc" -std=c99 -Wall -Wextra -Werror -municode -I"$pkg/include" "$pkg/example/host.c" \
  -L"$pkg/lib" -lPellicor -o "$work/run/host.exe"
cp "$pkg/bin/Pellicor.dll" "$work/run/"
echo "example built against the import library: ok"
check_plain_imports "$objdump" "$work/run/host.exe"
repair_like_native "$emulator" "$cases" "$work/run" "$work/run/host.exe"

# The command ships beside the DLL, linked statically like it: it needs
# only what every Windows has.
dlls=$("$objdump" -p "$pkg/bin/pellicor.exe" | awk '/DLL Name:/ { print $3 }' | LC_ALL=C sort | tr '\n' ' ')
echo "pellicor.exe imports from: $dlls"
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "pellicor.exe needs other DLLs" >&2; exit 1; }
mkdir -p "$work/command"
repair_like_native "$emulator" "$cases" "$work/command" "$pkg/bin/pellicor.exe" repair -q


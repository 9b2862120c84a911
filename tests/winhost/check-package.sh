#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the Windows build as its release package, builds the package's
# example host against it with the MinGW import library, and runs it.
#   check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR}
work=${2:?} cc=${3:?} objdump=${4:?} cases=${5:?} emulator=${6:?}
pkg=$work/pellicor-win32
rm -rf "$work"
mkdir -p "$work/run"

cmake --install "$build" --prefix "$pkg" >"$work/install.log"
expected="LICENSE.txt
README.txt
THIRD-PARTY.txt
bin/Pellicor.dll
bin/pellicor.exe
example/host.c
include/pellicor.h
lib/Pellicor.def
lib/libPellicor.dll.a"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the package holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "package layout: ok"

"$cc" -std=c99 -Wall -Wextra -Werror -municode -I"$pkg/include" "$pkg/example/host.c" \
  -L"$pkg/lib" -lPellicor -o "$work/run/host.exe"
cp "$pkg/bin/Pellicor.dll" "$work/run/"
echo "example built against the import library: ok"

# The example must import the eight names undecorated from Pellicor.dll.
imports=$("$objdump" -p "$work/run/host.exe" | awk '
  /DLL Name:/ { dll = $3 }
  dll == "Pellicor.dll" && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' | LC_ALL=C sort | tr '\n' ' ')
echo "imports from Pellicor.dll: $imports"
case "$imports" in
*@*) echo "decorated import names" >&2; exit 1 ;;
esac
[ -n "$imports" ] || { echo "no imports from Pellicor.dll" >&2; exit 1; }

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
cd "$work/run"
"$emulator" host.exe "$(winpath "$cases/junk-front.vob")" "$(winpath "$work/run/target.vob")" >"$work/run/host.log"
cat "$work/run/host.log"
cmp "$work/run/target.vob" "$cases/junk-front.native.vob"
echo "example repaired junk-front.vob as the native build does: ok"

# The command ships beside the DLL, linked statically like it: it needs
# only what every Windows has.
dlls=$("$objdump" -p "$pkg/bin/pellicor.exe" | awk '/DLL Name:/ { print $3 }' | LC_ALL=C sort | tr '\n' ' ')
echo "pellicor.exe imports from: $dlls"
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "pellicor.exe needs other DLLs" >&2; exit 1; }
"$emulator" "$pkg/bin/pellicor.exe" repair -q "$(winpath "$cases/junk-front.vob")" "$(winpath "$work/run/command.vob")"
cmp "$work/run/command.vob" "$cases/junk-front.native.vob"
echo "the packaged command repaired junk-front.vob as the native build does: ok"

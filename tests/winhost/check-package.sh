#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the release ZIP of the Windows build with cpack and unpacks it into
# WORK_DIR/pellicor-win32, where the other package checks take it from.
# Checks its layout, its stripped binaries and their debug files, the
# packaged DLL's export table, builds the example host against the MinGW
# import library and runs it, runs the command, and repairs with the
# packaged Python module.
#   check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR NATIVE_PREFIX
# NATIVE_PREFIX holds the installed native library (native-reference.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package-steps.sh"
build=${1:?usage: check-package.sh BUILD_DIR WORK_DIR CC OBJDUMP CASES_DIR EMULATOR NATIVE_PREFIX}
work=${2:?} cc=${3:?} objdump=${4:?} cases=${5:?} emulator=${6:?} native_prefix=${7:?}
pkg=$work/pellicor-win32
rm -rf "$work"
mkdir -p "$work/run" "$work/unzip"

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/zip") >"$work/cpack.log"
zip=$(ls "$work"/zip/pellicor-*-win32.zip)
python3 -m zipfile -e "$zip" "$work/unzip"
mv "$work"/unzip/pellicor-*-win32 "$pkg"
echo "made and unpacked ${zip##*/}"

expected="COPYING-GPL-2.0.txt
LICENSE.txt
README.txt
THIRD-PARTY.txt
bin/Pellicor.dll
bin/Pellicor.dll.debug
bin/pellicor.exe
bin/pellicor.exe.debug
delphi/Pellicor.pas
delphi/RepairExample.dpr
dotnet/Pellicor.cs
dotnet/RepairExample.cs
example/host.c
include/pellicor.h
lib/Pellicor.def
lib/Pellicor.lib
lib/cmake/Pellicor/PellicorConfig.cmake
lib/cmake/Pellicor/PellicorConfigVersion.cmake
lib/libPellicor.dll.a
lib/pkgconfig/pellicor.pc
python/README.md
python/pellicor/__init__.py
python/pellicor/_library.py
python/pellicor/_paths.py
python/pellicor/codes.py
python/pellicor/job.py
python/pellicor/repair.py"
actual=$(cd "$pkg" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the package holds other files than expected:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "package layout: ok"

# Stripped binaries; their DWARF in the file that .gnu_debuglink names,
# whose CRC-32 the link carries too.
for binary in Pellicor.dll pellicor.exe; do
  if "$objdump" -h "$pkg/bin/$binary" | grep -q ' \.debug_'; then
    echo "$binary still holds debug sections" >&2
    exit 1
  fi
  "$objdump" -h "$pkg/bin/$binary.debug" | grep -q ' \.debug_info ' ||
    { echo "$binary.debug holds no .debug_info" >&2; exit 1; }
  "${objdump%objdump}objcopy" --dump-section .gnu_debuglink="$work/$binary.link" "$pkg/bin/$binary" "$work/$binary.copy"
  python3 - "$work/$binary.link" "$pkg/bin/$binary.debug" <<'PY'
import sys, zlib
link = open(sys.argv[1], "rb").read()
name = link.split(b"\0", 1)[0]
crc = int.from_bytes(link[(len(name) + 4) & ~3 :][:4], "little")
want = sys.argv[2].rsplit("/", 1)[1]
actual = zlib.crc32(open(sys.argv[2], "rb").read())
if name.decode() != want or crc != actual:
    sys.exit(f"debuglink names {name.decode()} with CRC {crc:#x}, not {want} with {actual:#x}")
PY
  echo "$binary: stripped, debug information in $binary.debug (debuglink and CRC match): ok"
done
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

# The packaged Python module holds all it needs: without a Windows Python
# here it runs natively, on the native library.
native_library=$(find "$native_prefix" -name libpellicor.so.1 | head -n 1)
PYTHONPATH=$pkg/python PELLICOR_LIBRARY=$native_library PYTHONDONTWRITEBYTECODE=1 python3 -c '
import sys, pellicor
pellicor.repair(sys.argv[1], sys.argv[2])' "$cases/junk-front.vob" "$work/python.vob" >/dev/null
cmp "$work/python.vob" "$cases/junk-front.native.vob"
echo "the packaged Python module repaired junk-front.vob as the native build does: ok"

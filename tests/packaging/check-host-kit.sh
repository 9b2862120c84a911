#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the example host of one of the Windows package's host kits with
# the kit's declarations, as a Windows developer would, and, given a
# library, runs it against that library: a repair of junk-front.vob must
# give the C reference's bytes, and a missing source its result code.
#   check-host-kit.sh dotnet KIT_DIR WORK_DIR [LIBRARY CASES_DIR]
#     mcs -platform:x86; run under Mono, which maps Pellicor.dll to LIBRARY
#   check-host-kit.sh delphi KIT_DIR WORK_DIR LIBRARY CASES_DIR
#     Free Pascal in Delphi mode (its Win32 target is not packaged in
#     Debian: this is the native build of the same unit)
# Exits 77 (skipped) when the kit's tools are not installed.
set -euo pipefail
kind=${1:?usage: check-host-kit.sh dotnet|delphi KIT_DIR WORK_DIR [LIBRARY CASES_DIR]}
dir=${2:?} work=${3:?} library=${4:-} cases=${5:-}
need() {
  command -v "$1" >/dev/null || { echo "$1 not found (scripts/install-deps.sh installs it)" >&2; exit 77; }
}
rm -rf "$work"
mkdir -p "$work"

case "$kind" in
dotnet)
  need mcs
  mcs -platform:x86 -warnaserror+ -out:"$work/RepairExample.exe" "$dir/Pellicor.cs" "$dir/RepairExample.cs"
  [ -n "$library" ] || { echo "Pellicor.cs and RepairExample.cs built for x86: ok"; exit 0; }
  need mono
  # The declarations name Pellicor.dll; Mono's map sends that name to the
  # library under test.
  echo "<configuration><dllmap dll=\"Pellicor.dll\" target=\"$library\"/></configuration>" >"$work/RepairExample.exe.config"
  host=(mono "$work/RepairExample.exe")
  ;;
delphi)
  need fpc
  # Warnings as errors; the one note is APPTYPE, which only Windows knows.
  fpc -Mdelphi -Sew -vw -FE"$work" -Fu"$dir" -Fl"$(dirname "$library")" "$dir/RepairExample.dpr" >"$work/build.log" ||
    { cat "$work/build.log" >&2; exit 1; }
  host=(env LD_LIBRARY_PATH="$(dirname "$library")" "$work/RepairExample")
  ;;
*) echo "unknown kit $kind" >&2; exit 2 ;;
esac
echo "$kind example built: ok"

"${host[@]}" "$cases/junk-front.vob" "$work/target.vob" >"$work/run.out" 2>"$work/run.err"
cmp "$work/target.vob" "$cases/junk-front.native.vob"
echo "the $kind host repaired junk-front.vob as the C host does: ok"
if "${host[@]}" "$work/no-such.vob" "$work/none.vob" >/dev/null 2>"$work/missing.err"; then
  echo "a missing source did not fail" >&2
  exit 1
fi
# The hosts end their progress line with a carriage return.
tr '\r' '\n' <"$work/missing.err" | grep -qx REPAIR_E_OPEN_SOURCE
echo "a missing source ends with REPAIR_E_OPEN_SOURCE: ok"

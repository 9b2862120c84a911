#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The Windows twin of check-no-disc-reader.sh: Pellicor.dll and the static
# core hold nothing of the disc library (GPL-2.0+), which pellicor.exe
# links: no import of it, no symbol of it, defined or wanted, and none of
# its text. pellicor.exe is checked the same way and must hold it, so that
# the check is known to see the library where it is.
#   check-dll-no-disc-reader.sh NM OBJDUMP PELLICOR_DLL PELLICOR_CORE_A PELLICOR_EXE
set -uo pipefail
nm=${1:?usage: check-dll-no-disc-reader.sh NM OBJDUMP DLL CORE EXE}
objdump=${2:?} dll=${3:?} core=${4:?} exe=${5:?}
status=0

# What of the disc library a binary holds: its DLL if imported, its
# functions (i686 names carry a leading underscore), its messages.
traces() {
  "$objdump" -p "$1" 2>/dev/null | grep -iE 'DLL Name: .*(dvdread|dvdcss)'
  "$nm" -A "$1" 2>/dev/null | grep -E ' [UTtDdBb] _?(DVD|UDF|ifo|nav)[A-Z][A-Za-z_]*$'
  grep -c -a -E 'libdvdcss-2\.dll|Can.t open %s for reading' "$1" | grep -v '^0$' | sed "s|^|$1: text of the library, times: |"
}

for f in "$dll" "$core"; do
  found=$(traces "$f")
  if [ -n "$found" ]; then
    echo "FAIL: $f holds parts of the disc library:"
    echo "$found" | head -20
    status=1
  fi
done
if [ -z "$(traces "$exe")" ]; then
  echo "FAIL: $exe shows nothing of the disc library: the check cannot see it"
  status=1
fi
[ $status -eq 0 ] && echo "ok: neither $dll nor $core holds anything of the disc library; $exe does"
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds a host of the unpacked Windows package as an MSVC tool chain does
# and runs it under Wine: clang-cl for i686-pc-windows-msvc with /W4 /WX
# (as C, and the same source as C++ for the header's sake), lld-link with
# its default options, /safeseh among them, against lib/Pellicor.lib.
#   check-msvc-host.sh PACKAGE_DIR WORK_DIR CASES_DIR EMULATOR CLANG_CL LLD_LINK LLVM_DLLTOOL OBJDUMP
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package-steps.sh"
pkg=${1:?usage: check-msvc-host.sh PACKAGE_DIR WORK_DIR CASES_DIR EMULATOR CLANG_CL LLD_LINK LLVM_DLLTOOL OBJDUMP}
work=${2:?} cases=${3:?} emulator=${4:?} clang_cl=${5:?} lld_link=${6:?} dlltool=${7:?} objdump=${8:?}
rm -rf "$work"
mkdir -p "$work"

# No run-time library and no SDK: the few KERNEL32 functions come from an
# import library made here, as Pellicor.lib is.
"$dlltool" -m i386 -k -d "$here/msvc_kernel32.def" -l "$work/kernel32.lib"
flags=(--target=i686-pc-windows-msvc /nologo /W4 /WX /GS- /Zl /clang:-ffreestanding -I "$pkg/include")
"$clang_cl" "${flags[@]}" /O1 /c -Fo"$work/msvc_host.obj" -- "$here/msvc_host.c"
"$clang_cl" "${flags[@]}" /TP /Zs -- "$here/msvc_host.c"
echo "msvc_host.c compiled by clang-cl /W4 /WX as C and C++: ok"
"$lld_link" /nologo /subsystem:console /entry:HostEntry /nodefaultlib "$work/msvc_host.obj" \
  "$pkg/lib/Pellicor.lib" "$work/kernel32.lib" /out:"$work/msvc_host.exe"
echo "linked by lld-link with default options against lib/Pellicor.lib: ok"
check_plain_imports "$objdump" "$work/msvc_host.exe"

cp "$pkg/bin/Pellicor.dll" "$work/"
repair_like_native "$emulator" "$cases" "$work" "$work/msvc_host.exe"
grep -q '^REPAIR_OK' "$work/host.log"

# The library's own lines share the host's standard output unless the
# process starts with PELLICOR_DIAGNOSTICS=off; then only the host's line is
# there, and the repair is the same.
grep -q '^CheckFile' "$work/host.log"
rm -f "$work/target.vob"
PELLICOR_DIAGNOSTICS=off repair_like_native "$emulator" "$cases" "$work" "$work/msvc_host.exe"
[ "$(tr -d '\r' <"$work/host.log")" = "REPAIR_OK" ] || { echo "PELLICOR_DIAGNOSTICS=off left other lines:" >&2; cat "$work/host.log" >&2; exit 1; }
echo "with PELLICOR_DIAGNOSTICS=off the host's standard output holds only its own line: ok"

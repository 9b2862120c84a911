# SPDX-License-Identifier: Zlib
# Steps the checks of the Windows package share; sourced, not run.

# A Unix path as Wine's drive Z: names it.
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# Fails unless EXE imports functions from Pellicor.dll, all by their
# undecorated names; prints them.
#   check_plain_imports OBJDUMP EXE
check_plain_imports() {
  local imports
  imports=$("$1" -p "$2" | awk '
    /DLL Name:/ { dll = $3 }
    dll == "Pellicor.dll" && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' | LC_ALL=C sort | tr '\n' ' ')
  echo "${2##*/} imports from Pellicor.dll: $imports"
  case "$imports" in
  *@*) echo "decorated import names" >&2; return 1 ;;
  esac
  [ -n "$imports" ] || { echo "no imports from Pellicor.dll" >&2; return 1; }
}

# Runs HOST under Wine on junk-front.vob, with Pellicor.dll beside it, and
# compares the target with the native build's.
#   repair_like_native EMULATOR CASES_DIR RUN_DIR HOST [ARG...]
repair_like_native() {
  local emulator=$1 cases=$2 run=$3 host=$4
  shift 4
  (cd "$run" && "$emulator" "$host" "$@" "$(winpath "$cases/junk-front.vob")" "$(winpath "$run/target.vob")" \
    >"$run/host.log")
  cmp "$run/target.vob" "$cases/junk-front.native.vob"
  echo "${host##*/} repaired junk-front.vob as the native build does: ok"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Puts an SPDX licence line at the top of every tracked source file that
# has none, so that a file copied out of the tree still says under which
# terms it may be used. Safe to run again: a file that names a licence in
# its first lines is left alone. A shebang (and a Python coding line after
# it) stays first.
#   scripts/add-licence-headers.sh           add the missing lines
#   scripts/add-licence-headers.sh --check   list the files without one; exit 1 if any
set -euo pipefail
licence=Zlib
tag="SPDX-License-Identifier: $licence"
check=0
case "${1:-}" in
--check) check=1 ;;
"") ;;
*)
  echo "usage: add-licence-headers.sh [--check]" >&2
  exit 2
  ;;
esac
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

# The comment that carries the line in FILE, or nothing for a file that is
# not source (documents, data, the fuzz corpus, the sample). C stays /* */
# because the public header and the C hosts must build as C89; the version
# script, the module definition and the assembly take their own comments.
comment_for() {
  local f=$1
  case "$f" in
  *.cpp | *.cc | *.cxx | *.hpp) echo "// $tag" ;;
  *.c | *.h | *.S | *.map) echo "/* $tag */" ;;
  *.def) echo "; $tag" ;;
  CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | packaging/completion/*) echo "# $tag" ;;
  *) if head -c 2 "$f" | grep -q '^#!'; then echo "# $tag"; fi ;;
  esac
}

missing=0
while IFS= read -r -d '' f; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  line=$(comment_for "$f")
  [ -n "$line" ] || continue
  head -n 5 "$f" | grep -q 'SPDX-License-Identifier:' && continue
  missing=$((missing + 1))
  if [ "$check" -eq 1 ]; then
    echo "$f"
    continue
  fi
  # Lines that must stay in front: a shebang, and a coding line after it.
  keep=0
  if head -n 1 "$f" | grep -q '^#!'; then
    keep=1
    sed -n 2p "$f" | grep -Eq '^#.*coding[:=]' && keep=2
  fi
  tmp=$(mktemp "$f.XXXXXX")
  { head -n "$keep" "$f"; echo "$line"; tail -n +"$((keep + 1))" "$f"; } >"$tmp"
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(git ls-files -z)

if [ "$check" -eq 1 ]; then
  [ "$missing" -eq 0 ] || { echo "$missing file(s) without an SPDX line" >&2; exit 1; }
else
  echo "SPDX line added to $missing file(s)"
fi

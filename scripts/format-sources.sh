#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Formats every tracked C and C++ source with the repository's .clang-format,
# so that a diff shows only what changed, never how it was laid out.
#   scripts/format-sources.sh [CLANG_FORMAT]           format them in place
#   scripts/format-sources.sh --check [CLANG_FORMAT]   change nothing; show where
#                                                      a file differs, exit 1 if any
# CLANG_FORMAT is the program (default: clang-format on the PATH); it is
# required, not optional: scripts/install-deps.sh installs it.
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
case "${1:-}" in
-*)
  echo "usage: format-sources.sh [--check] [CLANG_FORMAT]" >&2
  exit 2
  ;;
esac
program=${1:-clang-format}
if ! command -v "$program" >/dev/null; then
  echo "format-sources: $program not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
cd "$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"

files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && [ ! -L "$f" ] && files+=("$f")
done < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hpp')
[ ${#files[@]} -gt 0 ] || { echo "format-sources: no tracked sources found" >&2; exit 1; }

if [ "$check" -eq 1 ]; then
  if ! "$program" --dry-run -Werror "${files[@]}"; then
    echo "format-sources: files differ from .clang-format ($("$program" --version));" \
      "scripts/format-sources.sh formats them" >&2
    exit 1
  fi
  echo "${#files[@]} sources formatted as .clang-format says"
else
  "$program" -i "${files[@]}"
fi

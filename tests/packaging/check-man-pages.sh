#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The manual pages made in the build tree, as they are installed (gzipped):
# man renders each without a warning, lexgrog reads the whatis line that
# mandb and apropos will index, every long option of the command's help
# is on its page, and the sections that are made after help2man are there.
#   check-man-pages.sh PAGE_DIR PELLICOR
set -uo pipefail
dir=${1:?usage: check-man-pages.sh PAGE_DIR PELLICOR}
bin=${2:?}
export LC_ALL=C.UTF-8
failed=0
fail() {
  echo "$page: $*"
  failed=1
}

for command in "" repair scan list; do
  page=pellicor${command:+-$command}
  file=$dir/$page.1.gz
  if [ ! -f "$file" ]; then
    fail "not made ($file)"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns: $warnings"

  whatis=$(lexgrog "$file" 2>&1)
  [[ $whatis == *": \"$page - "* ]] || fail "whatis line not found: $whatis"

  # Wide enough that no option is broken across lines.
  text=$(MANWIDTH=200 man -l "$file" 2>/dev/null)
  # shellcheck disable=SC2086
  options=$("$bin" $command --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "no options in the help of 'pellicor $command'"
  for option in $options; do
    grep -q -- "$option" <<<"$text" || fail "$option of the help is not on the page"
  done
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "no section $section"
  done
  grep -qE '^ +143 +terminated' <<<"$text" || fail "the exit statuses are not listed"
  [ "$command" != scan ] || grep -qE '^ {14,}"where": "before-first-cell" \| "between-packs" \| "tail" \|$' <<<"$text" ||
    fail "the JSON schema lost its layout"
done
[ "$failed" -eq 0 ] && echo "manual pages: ok"

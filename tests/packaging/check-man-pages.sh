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
  # help2man makes an item of each command line of the help, its synopsis
  # ending where two blanks begin the description: one blank joins two.
  # shellcheck disable=SC2086
  synopses=$("$bin" $command --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z]\)/\1/p' | sed -E 's/ {2,}.*//')
  while read -r synopsis; do
    [ -z "$synopsis" ] || awk -v s="$synopsis" '{ sub(/^ +/, "") } $0 == s { found = 1 } END { exit !found }' <<<"$text" ||
      fail "the synopsis '$synopsis' is not an item of its own"
  done <<<"$synopses"
  # A title set's parts repaired one by one do not join: no example does so.
  sed -n '/^EXAMPLES$/,/^SEE ALSO$/p' <<<"$text" | grep -E '^ +pellicor repair ' | grep -v -- '--join' |
    grep -E 'VTS_[0-9_]*\*' && fail "an example repairs the parts of a title set one by one"
  [ "$command" != scan ] || grep -qE '^ {14,}"where": "before-first-cell" \| "between-packs" \| "tail" \|$' <<<"$text" ||
    fail "the JSON schema lost its layout"
done
[ "$failed" -eq 0 ] && echo "manual pages: ok"

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Drives the bash completion of pellicor the way bash does: bash-completion
# loads the file on demand from a completions folder, and each case sets
# COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as readline would for
# the line typed so far, calls the function and compares COMPREPLY.
#   check-completion.sh COMPLETION_FILE WORK_DIR [BASH_COMPLETION]
set -uo pipefail
file=${1:?usage: check-completion.sh COMPLETION_FILE WORK_DIR [BASH_COMPLETION]}
work=${2:?}
framework=${3:-/usr/share/bash-completion/bash_completion}
[ -r "$framework" ] || { echo "bash-completion is not installed ($framework)"; exit 1; }

rm -rf "$work"
mkdir -p "$work/user/completions" "$work/here/out" "$work/here/sub"
cp "$file" "$work/user/completions/pellicor"
touch "$work/here/a.VOB" "$work/here/b.vob" "$work/here/notes.txt" "$work/here/sub/c.vob" "$work/here/-x.vob"

# shellcheck disable=SC1090
source "$framework"
export BASH_COMPLETION_USER_DIR=$work/user
_completion_loader pellicor
loaded=$(complete -p pellicor 2>&1)
if [ "$loaded" != "complete -F _pellicor pellicor" ]; then
  echo "bash-completion did not load the completion: $loaded"
  exit 1
fi
cd "$work/here" || exit 1

# The words readline makes of LINE: split at blanks, and at '=' (one of
# COMP_WORDBREAKS), which becomes a word of its own.
split_line() {
  local line=$1 w
  local -
  set -f
  COMP_WORDS=()
  for w in $line; do
    while [[ $w == *=* ]]; do
      [ -n "${w%%=*}" ] && COMP_WORDS+=("${w%%=*}")
      COMP_WORDS+=("=")
      w=${w#*=}
    done
    [ -n "$w" ] && COMP_WORDS+=("$w")
  done
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

# LINE (up to the cursor) | the completions, in any order
cases='pellicor |repair scan list -h --help --version
pellicor s|scan
pellicor -|-h --help --version
pellicor --|--help --version
pellicor repair -|-h --help -q --quiet -v --verbose -f --force -o --output-dir -j --jobs --keep-partial --rescue --dvd --parts --part-size --menus --join --keep-clock --allow-gaps --salvage --json --progress --report --mapfile --mapfile-out --retries --time-limit --titles --title --angle --decode
pellicor repair --k|--keep-partial --keep-clock
pellicor scan -|-h --help -q --quiet --json --rescue --menus --allow-gaps --salvage --ascii --progress --html --mapfile --mapfile-out --retries --time-limit --decode
pellicor repair --mapfile |-x.vob a.VOB b.vob notes.txt out sub
pellicor scan --html=|-x.vob a.VOB b.vob notes.txt out sub
pellicor list -|-h --help
pellicor repair --part-size |
pellicor scan --j|--json
pellicor repair |-x.vob a.VOB b.vob out sub
pellicor repair n|notes.txt
pellicor repair sub/|sub/c.vob
pellicor repair -o |out sub
pellicor repair --output-dir |out sub
pellicor repair --output-dir=|out sub
pellicor repair --output-dir=o|out
pellicor repair -f -o out a.VOB |-x.vob a.VOB b.vob out sub
pellicor repair -j |
pellicor scan a.VOB --r|--rescue --retries
pellicor scan --quiet=|
pellicor repair -- -|-x.vob
pellicor frobnicate |
pellicor --version |'

failed=0 count=0
while IFS='|' read -r line expected; do
  split_line "$line"
  COMPREPLY=()
  _pellicor pellicor "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ')
  read -ra words <<<"$expected"
  want=$(printf '%s\n' "${words[@]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ')
  count=$((count + 1))
  if [ "$got" != "$want" ]; then
    printf 'FAIL "%s": got [%s], want [%s]\n' "$line" "$got" "$want"
    failed=$((failed + 1))
  fi
done <<<"$cases"
echo "$((count - failed)) of $count completion cases as expected"
[ "$failed" -eq 0 ]

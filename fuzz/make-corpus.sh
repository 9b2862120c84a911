#!/usr/bin/env bash
# Makes the fuzz seed corpus: a few packs cut from a short stream of
# ffmpeg's DVD muxer, whole, damaged, shifted and joined, each file small.
#   make-corpus.sh [OUTDIR]   (default: the corpus folder beside this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus}
command -v ffmpeg >/dev/null 2>&1 || { echo "ffmpeg not found (scripts/install-deps.sh installs it)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -nostdin -hide_banner -loglevel error \
  -f lavfi -i "testsrc=size=720x480:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
  -t 2 -target ntsc-dvd -bitexact -y "$tmp/s.vob"
mkdir -p "$out"
packs() { dd if="$tmp/s.vob" bs=2048 skip="$1" count="$2" status=none; } # first, count
junk() { head -c "$1" /dev/zero | tr '\0' "\\$2"; }                      # count, octal byte

packs 0 1 >"$out/one-pack"
packs 0 2 >"$out/first-cell"
packs 0 4 >"$out/nav-and-video"
packs 40 3 >"$out/audio-and-video"
{ packs 0 2; } | head -c 4095 >"$out/cell-short-by-one"
{ junk 37 377; packs 0 3; } >"$out/junk-then-cell"
{ packs 0 3; junk 100 000; packs 3 3; } >"$out/damage-between-packs"
{ packs 0 2; packs 1 1 | head -c 1000; packs 2 3; } >"$out/torn-pack"
{ packs 50 3; packs 0 3; } >"$out/clock-jumps-back"
{ packs 0 2; junk 5 000; packs 60 2; } >"$out/gap-then-later-packs"
ls -l "$out"

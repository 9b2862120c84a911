#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the real MPEG-2 program streams the tests repair: ffmpeg's DVD muxer
# over its own test sources, NTSC and PAL, ten seconds each, bit-exact so
# that every run makes the same bytes.
#   make-streams.sh OUTDIR
# Exits 77 (skipped) when ffmpeg is not installed.
set -euo pipefail
out=${1:?usage: make-streams.sh OUTDIR}
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg not found: the tests on real streams are skipped (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
mkdir -p "$out"
make_one() { # name target size rate
  local f="$out/$1.vob"
  [ -s "$f" ] && return 0
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=$3:rate=$4" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 10 -target "$2" -bitexact -y "$f.part"
  mv "$f.part" "$f"
}
make_one ntsc ntsc-dvd 720x480 30000/1001
make_one pal pal-dvd 720x576 25

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The quality of salvage beside the plain repair and ffmpeg's own remux, on
# real streams of ffmpeg's DVD muxer and authored with dvdauthor, damaged
# each way damage.py knows: one table, then totals (quality.py says what
# each column measures). It measures and asserts nothing: not a test.
#   bench/quality/run-quality.sh
# Settings (environment):
#   QUALITY_DIR   references, damaged files and candidates (default build/quality)
#   PELLICOR      the command (default build/native/cli/pellicor, built first)
#   QUALITY_JOBS  cases at once (default: one per processor)
#   QUALITY_SEEDS the damage's seeds, one table each (default "1 2": the
#                 second is held out, the same kinds at other places)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/quality"
dir=${QUALITY_DIR:-$root/build/quality}
for tool in ffmpeg ffprobe dvdauthor python3; do
  command -v "$tool" >/dev/null || { echo "$tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ -z "${PELLICOR:-}" ]; then
  (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target pellicor_cli >/dev/null)
  PELLICOR=$root/build/native/cli/pellicor
fi

# Short references, the same bytes on every run: a clip that is damaged
# (15 s) and another of the same format that joins add (8 s).
mkdir -p "$dir/refs"
make_ref() { # name target size rate source tone seconds
  local f="$dir/refs/$1.vob"
  [ -s "$f" ] && return 0
  # A rising tone: no two audio frames alike, so each one matches once.
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "$5=size=$3:rate=$4" \
    -f lavfi -i "aevalsrc=0.5*sin(2*PI*($6*t+40*t*t)):s=48000" -t "$7" -target "$2" -bitexact -threads 1 \
    -y -f dvd "$f.part"
  mv "$f.part" "$f"
}
# The tone changed once: references made before it are made again.
[ -e "$dir/refs/rising-tone" ] || { rm -f "$dir/refs/"*.vob; touch "$dir/refs/rising-tone"; }
make_ref ntsc-a ntsc-dvd 720x480 30000/1001 testsrc 440 15
make_ref ntsc-b ntsc-dvd 720x480 30000/1001 testsrc2 880 8
make_ref pal-a pal-dvd 720x576 25 testsrc 440 15
make_ref pal-b pal-dvd 720x576 25 testsrc2 880 8
# The PAL clips authored as a title with dvdauthor.
author() { # name source
  local f="$dir/refs/$1.vob" t="$dir/refs/$1.author"
  [ -s "$f" ] && return 0
  rm -rf "$t"
  VIDEO_FORMAT=PAL dvdauthor -o "$t" -t "$dir/refs/$2.vob" >/dev/null 2>&1
  mv "$t/VIDEO_TS/VTS_01_1.VOB" "$f"
  rm -rf "$t"
}
author pal-dvdauthor-a pal-a
author pal-dvdauthor-b pal-b

for seed in ${QUALITY_SEEDS:-1 2}; do
  mkdir -p "$dir/work/$seed"
  python3 "$here/quality.py" --pellicor "$PELLICOR" --refs "$dir/refs" --work "$dir/work/$seed" \
    --jobs "${QUALITY_JOBS:-$(nproc)}" --seed "$seed"
  echo
done

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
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

# Damage that salvage answers: a start code and a PTS bit off, bytes inside a
# navigation packet, every other sector zeroed, the last pack cut short.
patch() { printf "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none; } # file bytes offset
packs 0 4 >"$out/start-code-off" && patch "$out/start-code-off" '\000' $((2048 + 2))
packs 0 3 >"$out/pts-far-off" && patch "$out/pts-far-off" '\377' $((2048 + 14 + 9 + 1))
{ packs 0 1 | head -c 500; junk 100 252; packs 0 1 | tail -c +501; packs 1 2; } >"$out/bytes-in-nav-packet"
{ packs 0 1; junk 2048 000; packs 2 1; junk 2048 000; packs 4 1; } >"$out/every-other-zeroed"
n=$(($(stat -c %s "$tmp/s.vob") / 2048))
packs $((n - 3)) 3 | head -c $((3 * 2048 - 500)) >"$out/last-pack-cut"

# Disc images for the image harness, in its form: each sector that is not
# all zeros as its number, its length without the trailing zeros, and its
# bytes. Two title sets, the first in two parts, and the same image cut
# short inside the second set.
if command -v genisoimage >/dev/null 2>&1; then
  mkdir -p "$tmp/disc/VIDEO_TS"
  packs 0 3 >"$tmp/disc/VIDEO_TS/VTS_01_1.VOB"
  packs 3 2 >"$tmp/disc/VIDEO_TS/VTS_01_2.VOB"
  packs 40 2 >"$tmp/disc/VIDEO_TS/VTS_02_1.VOB"
  genisoimage -quiet -udf -no-pad -o "$tmp/disc.iso" "$tmp/disc"
  encode() { # image sectors output
    python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()[: int(sys.argv[2]) * 2048]
with open(sys.argv[3], "wb") as out:
    for n in range(len(data) // 2048):
        sector = data[n * 2048:(n + 1) * 2048].rstrip(b"\0")
        if sector:
            out.write(struct.pack("<HH", n, len(sector)) + sector)
PY
  }
  sectors=$(($(stat -c %s "$tmp/disc.iso") / 2048))
  encode "$tmp/disc.iso" "$sectors" "$out/disc-image-two-title-sets"
  encode "$tmp/disc.iso" $((sectors - 1)) "$out/disc-image-cut-short"
fi
ls -l "$out"

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the DVD-Video fixtures of the whole-title tests, once per build tree:
#   OUTDIR/title.vob   the main title as one file (about 40 MB, 40 s of NTSC
#                      with chapters every 10 s, noise so that it takes
#                      its bit rate), as dvdauthor muxed it
#   OUTDIR/dvd/VIDEO_TS a folder authored by dvdauthor: a menu of the disc
#                      (VIDEO_TS.VOB), title set 1 with a menu (VTS_01_0.VOB)
#                      and the main title cut into VTS_01_1..3.VOB at pack
#                      boundaries, title set 2 with a short title of its own
#   OUTDIR/dvd.iso     a UDF (and ISO 9660) image of that folder
#   OUTDIR/pal/VIDEO_TS a PAL folder: one title set, its title 4.52 s long
#                      (4 s and 13 frames at 25 a second) in two chapters
#   OUTDIR/two/VIDEO_TS a folder whose one title set holds two titles (6 s
#                      and 2 s of NTSC), each with its own clock from 0
#   OUTDIR/three/VIDEO_TS one title set with three titles: 6 s in three
#                      chapters, 3 s in one, and 4 s in two whose cells its
#                      program chain plays the other way round (the IFO
#                      and BUP edited: dvdauthor plays cells as they lie)
# The title's cut leaves every address in the IFOs valid: they count sectors
# from the start of the title set's first part, wherever the files split.
#   make-titles.sh OUTDIR
# Exits 77 (skipped) when ffmpeg, dvdauthor or genisoimage is not installed.
set -euo pipefail
out=${1:?usage: make-titles.sh OUTDIR}
for tool in ffmpeg dvdauthor genisoimage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the whole-title tests are skipped (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
[ -s "$out/dvd.iso" ] && [ -d "$out/pal/VIDEO_TS" ] && [ -d "$out/two/VIDEO_TS" ] && [ -d "$out/three/VIDEO_TS" ] && exit 0
mkdir -p "$out"
work=$(mktemp -d "$out/.make-titles.XXXXXX")
trap 'rm -rf "$work"' EXIT

encode() { # seconds bitrate target [pal]
  local size=720x480 rate=30000/1001 target=ntsc-dvd
  [ "${4:-}" != pal ] || { size=720x576 rate=25 target=pal-dvd; }
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=$size:rate=$rate,noise=alls=24:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t "$1" -target "$target" -b:v "$2" -maxrate 9000k -bitexact -y "$3"
}
# dvdauthor over $work/NAME.xml, told only when it fails.
author() { # video-format name
  VIDEO_FORMAT=$1 dvdauthor -x "$work/$2.xml" >"$work/dvdauthor.log" 2>&1 ||
    { cat "$work/dvdauthor.log" >&2; exit 1; }
}
encode 40 7000k "$work/title.mpg"
encode 6 3000k "$work/second.mpg"
encode 2 2000k "$work/menu.mpg"
encode 4.52 3000k "$work/pal.mpg" pal
encode 6 2500k "$work/three-1.mpg"
encode 3 2500k "$work/three-2.mpg"
encode 4 2500k "$work/three-3.mpg"

cat >"$work/disc.xml" <<XML
<dvdauthor dest="$work/dvd">
  <vmgm><menus><pgc><vob file="$work/menu.mpg"/></pgc></menus></vmgm>
  <titleset>
    <menus><pgc><vob file="$work/menu.mpg"/></pgc></menus>
    <titles><pgc><vob file="$work/title.mpg" chapters="0,0:10,0:20,0:30"/></pgc></titles>
  </titleset>
  <titleset>
    <titles><pgc><vob file="$work/second.mpg"/></pgc></titles>
  </titleset>
</dvdauthor>
XML
author NTSC disc
# The IFO counts a PAL title's frames at 25 a second.
cat >"$work/pal.xml" <<XML
<dvdauthor dest="$work/pal">
  <vmgm/>
  <titleset>
    <titles><pgc><vob file="$work/pal.mpg" chapters="0,0:02"/></pgc></titles>
  </titleset>
</dvdauthor>
XML
author PAL pal
cat >"$work/two.xml" <<XML
<dvdauthor dest="$work/two">
  <vmgm/>
  <titleset>
    <titles>
      <pgc><vob file="$work/second.mpg"/></pgc>
      <pgc><vob file="$work/menu.mpg"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
author NTSC two

cat >"$work/three.xml" <<XML
<dvdauthor dest="$work/three">
  <vmgm/>
  <titleset>
    <titles>
      <pgc><vob file="$work/three-1.mpg" chapters="0,0:02,0:04"/></pgc>
      <pgc><vob file="$work/three-2.mpg"/></pgc>
      <pgc><vob file="$work/three-3.mpg" chapters="0,0:02"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
author NTSC three
# The third title's chain plays its two cells swapped: their entries in the
# cell playback and cell position tables change places.
python3 - "$work/three/VIDEO_TS/VTS_01_0.IFO" <<'PY'
import struct, sys
path = sys.argv[1]
ifo = bytearray(open(path, "rb").read())
pgcit = struct.unpack_from(">I", ifo, 0xCC)[0] * 2048
pgc = pgcit + struct.unpack_from(">I", ifo, pgcit + 8 + 2 * 8 + 4)[0]
assert ifo[pgc + 3] == 2, "the third title should have two cells"
for table, size in ((0xE8, 24), (0xEA, 4)):
    at = pgc + struct.unpack_from(">H", ifo, pgc + table)[0]
    ifo[at:at + 2 * size] = ifo[at + size:at + 2 * size] + ifo[at:at + size]
open(path, "wb").write(ifo)
PY
cp "$work/three/VIDEO_TS/VTS_01_0.IFO" "$work/three/VIDEO_TS/VTS_01_0.BUP"

vts="$work/dvd/VIDEO_TS"
cp "$vts/VTS_01_1.VOB" "$work/title.vob"
packs=$(($(stat -c %s "$work/title.vob") / 2048))
# Cuts that fall inside the stream, not at round numbers.
cut1=$((packs * 3 / 10 + 7))
cut2=$((packs * 7 / 10 - 5))
dd if="$work/title.vob" of="$vts/VTS_01_1.VOB" bs=2048 count=$cut1 status=none
dd if="$work/title.vob" of="$vts/VTS_01_2.VOB" bs=2048 skip=$cut1 count=$((cut2 - cut1)) status=none
dd if="$work/title.vob" of="$vts/VTS_01_3.VOB" bs=2048 skip=$cut2 status=none

genisoimage -quiet -dvd-video -udf -V PELLICOR_TEST -o "$work/dvd.iso" "$work/dvd" 2>"$work/iso.log" ||
  { cat "$work/iso.log" >&2; exit 1; }

rm -rf "$out/dvd" "$out/title.vob" "$out/pal" "$out/two" "$out/three"
mv "$work/dvd" "$work/title.vob" "$work/pal" "$work/two" "$work/three" "$out/"
mv "$work/dvd.iso" "$out/dvd.iso"

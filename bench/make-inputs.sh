#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the benchmark inputs in DIR, the same bytes on every run:
#   clean.vob          a real NTSC DVD stream (ffmpeg's DVD muxer, 60 s of
#                      test picture and tone) repeated to about 1 GB; the
#                      clock jumps back at every join
#   damaged.vob        clean.vob with about 2 % of its bytes overwritten in
#                      random bursts at unaligned offsets
#   junk-front.vob     64 MiB of random bytes, then clean.vob
#   random-1g.bin      1 GiB of random bytes: no cell at all
#   adversarial.bin    256 MiB of pack start codes whose chains break late
#   adversarial-2x.bin the same, 512 MiB
#   one-clock.vob      15 minutes of the same stream on one clock (about
#                      150 MB): a clean title that nothing re-stamps
#   title/VIDEO_TS/    clean.vob cut into three title VOBs at pack boundaries
#   title.iso          a UDF image of that folder
#   dvd/VIDEO_TS/      a disc authored by dvdauthor: one title set of about
#                      1.1 GB (60 s of test picture and tone, once per chapter),
#                      in parts of at most 1 GiB
#   dvd-half/VIDEO_TS/ the same with half as many chapters
#   titles.iso         a disc dvdauthor made: one title set of five titles,
#                      each a stream of its own (50 to 90 s), so that the
#                      titles together hold the set's bytes once
# Files already there are kept. DIR must be on a disk, not on tmpfs.
#   make-inputs.sh DIR
set -euo pipefail
dir=${1:?usage: make-inputs.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
gen="python3 $here/gen-data.py"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cd "$dir"

have() { [ -s "$1" ]; }
step() { echo "make-inputs: $*" >&2; }

if ! have clean.vob; then
  step "encoding the 60 s NTSC stream"
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=720x480:rate=30000/1001" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 60 -target ntsc-dvd -threads 1 -bitexact -y -f dvd one.vob.part
  mv one.vob.part one.vob
  size=$(stat -c %s one.vob)
  copies=$(((1000000000 + size - 1) / size))
  step "joining $copies copies of $size bytes"
  for _ in $(seq "$copies"); do cat one.vob; done >clean.vob.part
  mv clean.vob.part clean.vob
  rm -f one.vob
fi
if ! have one-clock.vob; then
  step "encoding 15 minutes on one clock"
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=720x480:rate=30000/1001" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 900 -target ntsc-dvd -threads 2 -bitexact -y -f dvd one-clock.vob.part
  mv one-clock.vob.part one-clock.vob
fi
if ! have damaged.vob; then
  step "damaging 2 % of clean.vob"
  $gen damage clean.vob damaged.vob.part 0.02 20240601
  mv damaged.vob.part damaged.vob
fi
if ! have junk-front.vob; then
  step "64 MiB of junk in front of clean.vob"
  $gen random junk.part $((64 << 20)) 7
  cat junk.part clean.vob >junk-front.vob.part
  rm -f junk.part
  mv junk-front.vob.part junk-front.vob
fi
if ! have random-1g.bin; then
  step "1 GiB of random bytes"
  $gen random random-1g.bin.part $((1 << 30)) 11
  mv random-1g.bin.part random-1g.bin
fi
if ! have adversarial.bin; then
  step "adversarial inputs"
  $gen adversarial adversarial.bin.part $((256 << 20))
  mv adversarial.bin.part adversarial.bin
fi
if ! have adversarial-2x.bin; then
  $gen adversarial adversarial-2x.bin.part $((512 << 20))
  mv adversarial-2x.bin.part adversarial-2x.bin
fi
if ! have title.iso; then
  step "clean.vob as a title set of three parts, and its image"
  rm -rf title title.iso.part
  mkdir -p title/VIDEO_TS
  packs=$(($(stat -c %s clean.vob) / 2048))
  cut1=$((packs / 3 + 11))
  cut2=$((packs * 2 / 3 - 7))
  dd if=clean.vob of=title/VIDEO_TS/VTS_01_1.VOB bs=2048 count=$cut1 status=none
  dd if=clean.vob of=title/VIDEO_TS/VTS_01_2.VOB bs=2048 skip=$cut1 count=$((cut2 - cut1)) status=none
  dd if=clean.vob of=title/VIDEO_TS/VTS_01_3.VOB bs=2048 skip=$cut2 status=none
  genisoimage -quiet -udf -o title.iso.part title
  mv title.iso.part title.iso
fi
# author DEST CHAPTERS: a disc of one title set holding chapter.vob that
# many times, one cell each; each time under a name of its own, or
# dvdauthor writes the file once and plays its cells again.
author() {
  local dest=$1 chapters=$2 vobs="" i
  for i in $(seq "$chapters"); do
    ln -f chapter.vob "chapter-$i.vob"
    vobs="$vobs<vob file=\"chapter-$i.vob\"/>"
  done
  printf '<dvdauthor dest="%s.part"><vmgm/><titleset><titles><pgc>%s</pgc></titles></titleset></dvdauthor>\n' \
    "$dest" "$vobs" >"$dest.xml"
  rm -rf "$dest.part"
  VIDEO_FORMAT=NTSC dvdauthor -x "$dest.xml" >"$dest.log" 2>&1 || { cat "$dest.log" >&2; exit 1; }
  rm -f "$dest.xml" "$dest.log" chapter-*.vob
  mv "$dest.part" "$dest"
}
if ! have dvd/VIDEO_TS/VTS_01_1.VOB || ! have dvd-half/VIDEO_TS/VTS_01_1.VOB; then
  step "authoring a disc of about 1.1 GB and one of half that (dvdauthor)"
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "testsrc=size=720x480:rate=30000/1001" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 60 -target ntsc-dvd -threads 1 -bitexact -y -f dvd chapter.vob
  # Past 1 GiB, so that the titles take two parts.
  chapters=$(((1100000000 + $(stat -c %s chapter.vob) - 1) / $(stat -c %s chapter.vob)))
  rm -rf dvd dvd-half
  author dvd "$chapters"
  author dvd-half "$((chapters / 2))"
  rm -f chapter.vob
fi
ls -l "$dir" >&2
if ! have titles.iso; then
  step "five titles authored by dvdauthor, and their image"
  rm -rf titles titles.iso.part
  # One file shown five times would be authored as one set of cells that
  # every title plays, and the titles would write the set five times over.
  pgcs=""
  for i in 1 2 3 4 5; do
    ffmpeg -nostdin -hide_banner -loglevel error \
      -f lavfi -i "testsrc=size=720x480:rate=30000/1001" \
      -f lavfi -i "sine=frequency=$((220 * i)):sample_rate=48000" \
      -t $((40 + 10 * i)) -target ntsc-dvd -threads 1 -bitexact -y -f dvd "one-title-$i.vob"
    pgcs="$pgcs<pgc><vob file=\"$dir/one-title-$i.vob\" chapters=\"0,0:20,0:40\"/></pgc>"
  done
  echo "<dvdauthor dest=\"$dir/titles\"><vmgm/><titleset><titles>$pgcs</titles></titleset></dvdauthor>" >titles.xml
  VIDEO_FORMAT=NTSC dvdauthor -x titles.xml >/dev/null 2>&1
  genisoimage -quiet -dvd-video -udf -o titles.iso.part titles
  mv titles.iso.part titles.iso
  rm -f titles.xml one-title-?.vob
fi

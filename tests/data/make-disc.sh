#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes the navigation tests' disc, once per build tree: a small DVD-Video
# that a player has to find its way through.
#   OUTDIR/clean/VIDEO_TS  authored by dvdauthor (PAL):
#     the disc's menu (VIDEO_TS.VOB), a still with two buttons whose
#       highlights are a subpicture (spumux): button 1 plays title 1,
#       button 2 plays title 2;
#     title set 1: title 1, 24 s in six chapters of 4 s (one cell each),
#       AC-3 audio and a subtitle stream;
#     title set 2: title 2, 6 s in one chapter.
#   OUTDIR/clean.iso       a UDF (and ISO 9660) image of that folder
#   make-disc.sh OUTDIR
# Exits 77 (skipped) when ffmpeg, dvdauthor, spumux or genisoimage is not
# installed. Made offline, from ffmpeg's test sources.
set -euo pipefail
out=${1:?usage: make-disc.sh OUTDIR}
for tool in ffmpeg dvdauthor spumux genisoimage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the navigation tests are skipped (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
[ -s "$out/clean.iso" ] && exit 0
mkdir -p "$out"
work=$(mktemp -d "$out/.make-disc.XXXXXX")
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error "$@"; }
encode() { # seconds bitrate target [source]
  ff -f lavfi -i "${4:-testsrc=size=720x576:rate=25}" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t "$1" -target pal-dvd -b:v "$2" -bitexact -y "$3"
}
encode 24 3000k "$work/title.mpg"
encode 6 2000k "$work/second.mpg" "smptebars=size=720x576:rate=25"
encode 2 1500k "$work/menu.mpg" "rgbtestsrc=size=720x576:rate=25"

# Subpicture images: few colours on a transparent ground, as spumux wants.
picture() { # target boxes...
  local target=$1 filter="color=c=black@0.0:s=720x576,format=rgba"
  shift
  for box in "$@"; do filter="$filter,drawbox=$box:t=fill"; done
  ff -f lavfi -i "$filter" -frames:v 1 -y "$target"
}
picture "$work/highlight.png" "x=120:y=220:w=200:h=100:color=yellow@1.0" "x=400:y=220:w=200:h=100:color=yellow@1.0"
picture "$work/select.png" "x=120:y=220:w=200:h=100:color=red@1.0" "x=400:y=220:w=200:h=100:color=red@1.0"
picture "$work/subtitle.png" "x=160:y=480:w=400:h=40:color=white@1.0"

cat >"$work/menu.xml" <<XML
<subpictures><stream>
  <spu force="yes" start="00:00:00.00" highlight="$work/highlight.png" select="$work/select.png">
    <button name="one" x0="120" y0="220" x1="320" y1="320" right="two"/>
    <button name="two" x0="400" y0="220" x1="600" y1="320" left="one"/>
  </spu>
</stream></subpictures>
XML
cat >"$work/subtitles.xml" <<XML
<subpictures><stream>
  <spu start="00:00:01.00" end="00:00:03.00" image="$work/subtitle.png"/>
  <spu start="00:00:09.00" end="00:00:11.00" image="$work/subtitle.png"/>
  <spu start="00:00:17.00" end="00:00:19.00" image="$work/subtitle.png"/>
</stream></subpictures>
XML
spumux -m dvd -s 0 "$work/menu.xml" <"$work/menu.mpg" >"$work/menu-buttons.mpg" 2>"$work/spumux.log" ||
  { cat "$work/spumux.log" >&2; exit 1; }
spumux -m dvd -s 0 "$work/subtitles.xml" <"$work/title.mpg" >"$work/title-subs.mpg" 2>>"$work/spumux.log" ||
  { cat "$work/spumux.log" >&2; exit 1; }

cat >"$work/disc.xml" <<XML
<dvdauthor dest="$work/dvd" jumppad="yes">
  <vmgm>
    <menus>
      <pgc entry="title">
        <button name="one">jump title 1;</button>
        <button name="two">jump title 2;</button>
        <vob file="$work/menu-buttons.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <titles>
      <subpicture lang="en"/>
      <pgc>
        <vob file="$work/title-subs.mpg" chapters="0,0:04,0:08,0:12,0:16,0:20"/>
        <post>call vmgm menu;</post>
      </pgc>
    </titles>
  </titleset>
  <titleset>
    <titles>
      <pgc>
        <vob file="$work/second.mpg"/>
        <post>call vmgm menu;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x "$work/disc.xml" >"$work/dvdauthor.log" 2>&1 ||
  { cat "$work/dvdauthor.log" >&2; exit 1; }

genisoimage -quiet -dvd-video -udf -V PELLICOR_NAV -o "$work/clean.iso" "$work/dvd" 2>"$work/iso.log" ||
  { cat "$work/iso.log" >&2; exit 1; }

rm -rf "$out/clean"
mv "$work/dvd" "$out/clean"
mv "$work/clean.iso" "$out/clean.iso"

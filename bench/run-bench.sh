#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Whole-process benchmark: pellicor repair side by side with dd, cat and an
# ffmpeg remux on page-cached files, each case's commands alternating
# (A B C A B C ...), then a table of medians, peak RSS and the ratios we
# hold ourselves to.
#
#   bench/run-bench.sh            every case, BENCH_RUNS rounds (default 5)
#   BENCH_QUICK=1 bench/run-bench.sh   3 rounds
#
# Settings (environment):
#   BENCH_DIR    inputs and targets; on a disk, not tmpfs
#                (default build/bench-data; made by make-inputs.sh if needed)
#   BENCH_BUILD  build folder of the bench preset (default build/bench)
#   BENCH_RUNS   rounds per case (default 5, quick 3)
#   PELLICOR     the repair command (default: BENCH_BUILD/cli/pellicor, else
#                the benchmarks' own driver BENCH_BUILD/bench/pellicor_bench_repair)
#   BENCH_CASES  cases to run, from: clean damaged random junk adversarial batch
#                title dvd titles decode search copy reflink
#   PELLICOR_FIRST  the first version's command (bench/build-first-version.sh
#                makes it); the search case runs it beside PELLICOR, over the
#                random bytes, and beside cat >/dev/null
#   BENCH_REFLINK  the reflink case: 1 makes an XFS image (reflink=1) of
#                3 GiB beside the inputs and mounts it in a new folder (as
#                root, with xfsprogs); a folder instead is used as it is
#                (on btrfs or XFS with reflink); unset, the case is skipped
#   BENCH_FFMPEG_FLAGS  ffmpeg's -fflags for the remux (default +discardcorrupt)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here="$root/bench"
dir=${BENCH_DIR:-$root/build/bench-data}
build=${BENCH_BUILD:-$root/build/bench}
if [ "${BENCH_QUICK:-0}" = 1 ]; then runs=${BENCH_RUNS:-3}; else runs=${BENCH_RUNS:-5}; fi
cases=${BENCH_CASES:-clean damaged random junk adversarial batch title dvd titles decode}

# Unless a command is given, build the bench preset first (a no-op when it
# is up to date).
if [ -z "${PELLICOR:-}" ] && [ "$build" = "$root/build/bench" ]; then
  "$root/scripts/install-deps.sh"
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
fi
if [ -z "${PELLICOR:-}" ]; then
  if [ -x "$build/cli/pellicor" ]; then PELLICOR=$build/cli/pellicor
  else PELLICOR=$build/bench/pellicor_bench_repair; fi
fi
[ -x "$PELLICOR" ] || { echo "no repair command at $PELLICOR (build the bench preset)" >&2; exit 1; }
for tool in /usr/bin/time dd cat ffmpeg python3 genisoimage dvdauthor; do
  command -v "$tool" >/dev/null || { echo "$tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ "$(stat -f -c %T "$(dirname "$dir")" 2>/dev/null || echo ?)" = tmpfs ]; then
  echo "$dir is on tmpfs: use BENCH_DIR on a disk" >&2; exit 1
fi

"$here/make-inputs.sh" "$dir" 2>/dev/null
out="$dir/out"
mkdir -p "$out" "$dir/batch"
for i in 1 2 3 4; do ln -f "$dir/clean.vob" "$dir/batch/part$i.vob"; done
results=$(mktemp "$dir/results.XXXXXX")
trap 'rm -f "$results" "$dir/timing.$$"' EXIT

# Warm the page cache: every input is read once before any timing.
cat "$dir"/*.vob "$dir"/*.bin "$dir"/dvd*/VIDEO_TS/* >/dev/null

# run CASE NAME BYTES OUTFILE CMD...: one timed run. The target is deleted
# first, outside the timing; OUTFILE "-" means the command writes through
# stdout to /dev/null, "=path" means stdout goes to path.
run() {
  local case=$1 name=$2 bytes=$3 target=$4; shift 4
  local stdout=/dev/null
  case $target in
    -) ;;
    =*) stdout=${target#=}; rm -f "$stdout" ;;
    *) rm -rf "$target" ;;
  esac
  [ "$case" = batch ] && rm -f "$out"/batch-j4/* "$out"/dd-j4.*
  # Start from no dirty pages: 4 GB of writes cross the kernel's background
  # writeback threshold, and a flush still going would slow the next run.
  sync
  local t0 t1 status=0
  t0=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$dir/timing.$$" "$@" >"$stdout" 2>/dev/null || status=$?
  t1=$(date +%s%N)
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$case" "$name" "$(((t1 - t0) / 1000))" \
    "$(tail -n 1 "$dir/timing.$$")" "$status" "$bytes" >>"$results"
}

size() { stat -c %s "$1"; }
R="$PELLICOR repair --quiet --force"
# With +genpts, ffmpeg 5.1's time grows with the square of the number of
# backward clock jumps (3 joins 0.7 s, 10 joins 14 s): on the 1 GB inputs,
# with their 103 joins, it would run for hours. The remux baseline therefore
# drops corrupt packets without generating time stamps.
ff="ffmpeg -nostdin -hide_banner -loglevel quiet -y -fflags ${BENCH_FFMPEG_FLAGS:-+discardcorrupt}"

one_round() { # CASE
  local c=$1 s
  case $c in
    clean|damaged)
      s=$(size "$dir/$c.vob")
      run "$c" repair "$s" "$out/$c.vob" $R "$dir/$c.vob" "$out/$c.vob"
      run "$c" dd "$s" "$out/$c.vob" dd if="$dir/$c.vob" of="$out/$c.vob" bs=200k status=none
      run "$c" cat-copy "$s" "=$out/$c.vob" cat "$dir/$c.vob"
      run "$c" cat-null "$s" - cat "$dir/$c.vob"
      run "$c" ffmpeg "$s" "$out/$c.vob" $ff -i "$dir/$c.vob" -c copy -f dvd "$out/$c.vob" ;;
    random)
      s=$(size "$dir/random-1g.bin")
      run "$c" repair "$s" "$out/random.vob" $R "$dir/random-1g.bin" "$out/random.vob"
      run "$c" cat-null "$s" - cat "$dir/random-1g.bin" ;;
    search)
      # The first cell search over bytes that hold no cell, this version
      # beside the first one, in the same round.
      s=$(size "$dir/random-1g.bin")
      run "$c" repair "$s" "$out/random.vob" $R "$dir/random-1g.bin" "$out/random.vob"
      run "$c" repair-first "$s" "$out/random.vob" "$PELLICOR_FIRST" repair --quiet --force "$dir/random-1g.bin" "$out/random.vob"
      run "$c" cat-null "$s" - cat "$dir/random-1g.bin" ;;
    copy|reflink)
      # A clean title on one clock into a new name: the packs go out as
      # read, and the file system may share them with the source.
      local d=$dir
      [ "$c" = reflink ] && d=$reflink_dir
      s=$(size "$d/one-clock.vob")
      run "$c" repair "$s" "$d/out-repair.vob" $R "$d/one-clock.vob" "$d/out-repair.vob"
      run "$c" cat-copy "$s" "=$d/out-cat.vob" cat "$d/one-clock.vob"
      # cat and cp hand the copy to the kernel; dd copies the bytes
      # through a buffer, and cat >/dev/null only reads them, as the
      # repair at least must.
      run "$c" cp "$s" "$d/out-cp.vob" cp "$d/one-clock.vob" "$d/out-cp.vob"
      run "$c" dd "$s" "$d/out-dd.vob" dd if="$d/one-clock.vob" of="$d/out-dd.vob" bs=256k status=none
      run "$c" cat-null "$s" - cat "$d/one-clock.vob"
      if [ "$c" = reflink ] && [ ! -e "$dir/reflink-space" ]; then
        rm -f "$d"/out-*.vob; sync
        local before after
        before=$(df -k --output=used "$d" | tail -n 1)
        $R "$d/one-clock.vob" "$d/out-space.vob" >/dev/null 2>&1; sync
        after=$(df -k --output=used "$d" | tail -n 1)
        echo "reflink: the repair of $s bytes used $((after - before)) KiB more ($(du -k "$d/out-space.vob" | cut -f1) KiB its own size)" >"$dir/reflink-space"
        rm -f "$d/out-space.vob"
      fi ;;
    junk)
      s=$(size "$dir/junk-front.vob")
      run "$c" repair "$s" "$out/junk.vob" $R "$dir/junk-front.vob" "$out/junk.vob"
      run "$c" dd "$s" "$out/junk.vob" dd if="$dir/junk-front.vob" of="$out/junk.vob" bs=200k status=none
      run "$c" ffmpeg "$s" "$out/junk.vob" $ff -f mpeg -i "$dir/junk-front.vob" -c copy -f dvd "$out/junk.vob" ;;
    adversarial)
      run "$c" repair-1x "$(size "$dir/adversarial.bin")" "$out/adv.vob" $R "$dir/adversarial.bin" "$out/adv.vob"
      run "$c" repair-2x "$(size "$dir/adversarial-2x.bin")" "$out/adv.vob" $R "$dir/adversarial-2x.bin" "$out/adv.vob" ;;
    title)
      # One title set of three parts from its image and from its folder,
      # and the same bytes as one plain file.
      s=$(size "$dir/clean.vob")
      run "$c" repair-image "$s" "$out/title" $R "$dir/title.iso" "$out/title"
      run "$c" repair-folder "$s" "$out/title" $R "$dir/title" "$out/title"
      run "$c" repair-file "$s" "$out/clean.vob" $R "$dir/clean.vob" "$out/clean.vob" ;;
    dvd)
      # A whole disc that plays against its title set's stream alone, from
      # the same folder, and the same disc at half the size: what the
      # layout, the IFOs and the navigation pass cost, and whether memory
      # grows with the set.
      s=$(cat "$dir"/dvd/VIDEO_TS/*.VOB | wc -c)
      run "$c" repair-dvd "$s" "$out/dvd" $R --dvd "$dir/dvd" "$out/dvd"
      run "$c" repair-disc "$s" "$out/dvd" $R --menus "$dir/dvd" "$out/dvd"
      run "$c" repair-dvd-half "$(cat "$dir"/dvd-half/VIDEO_TS/*.VOB | wc -c)" "$out/dvd" $R --dvd \
        "$dir/dvd-half" "$out/dvd" ;;
    titles)
      # The disc's titles one file each, and its title sets whole.
      s=$(size "$dir/titles.iso")
      run "$c" repair-titles "$s" "$out/titles" $R --titles "$dir/titles.iso" "$out/titles"
      run "$c" repair-sets "$s" "$out/titles" $R "$dir/titles.iso" "$out/titles" ;;
    decode)
      # The decode check beside ffmpeg decoding the same file to nothing.
      s=$(size "$dir/damaged.vob")
      run "$c" scan-decode "$s" - "$PELLICOR" scan --quiet --decode "$dir/damaged.vob"
      run "$c" ffmpeg-null "$s" - ffmpeg -nostdin -v error -i "$dir/damaged.vob" -f null - ;;
    batch)
      s=$(size "$dir/batch/part1.vob")
      run "$c" repair-1 "$s" "$out/batch-1.vob" $R "$dir/batch/part1.vob" "$out/batch-1.vob"
      mkdir -p "$out/batch-j4"
      run "$c" repair-j4 "$((4 * s))" - $R -o "$out/batch-j4" -j 4 "$dir"/batch/part{1,2,3,4}.vob
      # The same four copies made by four dd at once: what the machine's
      # page cache and writeback allow (peak RSS is the shell's).
      run "$c" dd-1 "$s" "$out/dd-1.vob" dd if="$dir/batch/part1.vob" of="$out/dd-1.vob" bs=200k status=none
      run "$c" dd-j4 "$((4 * s))" - bash -c 'for i in 1 2 3 4; do dd if="$1/part$i.vob" of="$2.$i" bs=200k status=none & done; wait' \
        dd4 "$dir/batch" "$out/dd-j4" ;;
  esac
}

case " $cases " in
  *" search "*) [ -x "${PELLICOR_FIRST:-}" ] || { echo "the search case needs PELLICOR_FIRST (bench/build-first-version.sh)" >&2; exit 1; } ;;
esac
# The reflink case's file system: its own image and folder each run, taken
# down however the script ends.
reflink_dir=
cleanup_reflink() { :; }
case " $cases " in
  *" reflink "*)
    case ${BENCH_REFLINK:-} in
      "") echo "the reflink case needs BENCH_REFLINK (1, or a folder on btrfs or XFS): skipped" >&2
          cases=${cases/reflink/} ;;
      1) reflink_dir=$(mktemp -d "$dir/reflink.XXXXXX")
         cleanup_reflink() {
           if mountpoint -q "$reflink_dir"; then umount "$reflink_dir" || return 0; fi
           rmdir "$reflink_dir"; rm -f "$reflink_dir.img"
         }
         trap 'cleanup_reflink; rm -f "$results" "$dir/timing.$$"' EXIT
         truncate -s 3G "$reflink_dir.img"
         mkfs.xfs -q -f -m reflink=1 "$reflink_dir.img"
         mount -o loop "$reflink_dir.img" "$reflink_dir"
         cp "$dir/one-clock.vob" "$reflink_dir/" ;;
      *) reflink_dir=$BENCH_REFLINK
         cp "$dir/one-clock.vob" "$reflink_dir/" ;;
    esac
    rm -f "$dir/reflink-space" ;;
esac
echo "repair command: $PELLICOR" >&2
echo "inputs: $dir, $runs rounds" >&2
for c in $cases; do
  echo "case $c ..." >&2
  for _ in $(seq "$runs"); do one_round "$c"; done
done
rm -rf "$out" "$dir"/out-*.vob
if [ -n "$reflink_dir" ]; then
  rm -f "$reflink_dir"/out-*.vob "$reflink_dir/one-clock.vob"
fi
[ ! -e "$dir/reflink-space" ] || cat "$dir/reflink-space"
python3 "$here/report.py" "$results"

#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Makes testdata/damaged-sample.vob: two short NTSC DVD clips made by
# ffmpeg's DVD muxer from its test sources (bit-exact), joined so that the
# clock jumps back, then damaged with a fixed seed in the ways README.md
# lists. Prints each piece of damage with its offset in the result.
#   make-sample.sh [OUT]   (default: damaged-sample.vob beside this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/damaged-sample.vob}
command -v ffmpeg >/dev/null || { echo "make-sample.sh: ffmpeg is needed (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clip() { # name source seconds tone
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "$2=size=720x480:rate=30000/1001" \
    -f lavfi -i "sine=frequency=$4:sample_rate=48000" \
    -t "$3" -target ntsc-dvd -b:v 1500k -bitexact -y "$work/$1.vob"
}
clip first testsrc 8 440
clip second smptebars 3 660

python3 - "$work/first.vob" "$work/second.vob" "$work/out.vob" <<'PY'
import random, sys

PACK = 2048
rng = random.Random(20240607)

def noise(n):
    return rng.getrandbits(8 * n).to_bytes(n, "little")

first = open(sys.argv[1], "rb").read()
second = open(sys.argv[2], "rb").read()
clean = bytearray(first + second)  # the second clip's clock starts again near 0
print(f"clean stream: {len(first) // PACK} + {len(second) // PACK} packs, "
      f"the second clip from pack {len(first) // PACK} (offset {len(first)})")

edits = []  # (clean offset, description) for the listing

def overwrite(pos, n, what):
    clean[pos:pos + n] = noise(n)
    edits.append((pos, n, what))

# Overwrites, in clean-stream offsets (before anything is inserted).
overwrite(100 * PACK + 5, 700, "garbage burst inside the header of pack 100")
overwrite(300 * PACK + 1500, 3000, "garbage burst from the payload of pack 300 over packs 301 and 302")
clean[450 * PACK:451 * PACK] = bytes(PACK)
edits.append((450 * PACK, PACK, "pack 450 zeroed (one sector)"))

# Inserted bytes inside pack 550: it breaks, and every later pack moves by
# an odd amount.
ins_at = 550 * PACK + 1000
inserted = noise(333)
clean[ins_at:ins_at] = inserted
edits.append((ins_at, 333, "333 bytes inserted inside pack 550"))

# The tail: the last pack loses its last 1000 bytes.
del clean[len(clean) - 1000:]
edits.append((len(clean) - (PACK - 1000), PACK - 1000, "truncated tail: the last pack cut to 1048 bytes"))

junk = noise(40000)
data = junk + bytes(clean)
open(sys.argv[3], "wb").write(data)

print(f"{'offset':>9} {'bytes':>6}  damage (offsets in the damaged file)")
print(f"{0:>9} {len(junk):>6}  junk in front of the first pack")
for pos, n, what in edits:
    print(f"{pos + len(junk):>9} {n:>6}  {what}")
print(f"{len(first) + 333 + len(junk):>9} {'':>6}  the join: the clock jumps back to the second clip's start")
print(f"size {len(data)} bytes")
PY
mv "$work/out.vob" "$out"
echo "wrote $out"

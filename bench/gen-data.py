#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Seeded input data for the benchmarks; every call with the same arguments
makes the same bytes.

  gen-data.py random OUT SIZE SEED        SIZE random bytes
  gen-data.py adversarial OUT SIZE        a pack start code every 20 bytes,
                                          each with a chain that breaks at
                                          the end of its pack
  gen-data.py damage IN OUT FRACTION SEED IN with FRACTION of its bytes
                                          overwritten in random bursts at
                                          unaligned offsets
"""
import random
import sys

CHUNK = 16 << 20


def write_random(path, size, seed):
    rng = random.Random(seed)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            n = min(CHUNK, left)
            out.write(rng.randbytes(n))
            left -= n


# One 20-byte unit: a packet head of length 14 and, as its 14 bytes, an
# MPEG-2 pack header without stuffing. From every pack start code the chain
# begins at the next head, and each head jumps over the following pack
# header to the head after it: about 101 steps, and the chain overshoots
# byte 2048 at the very end. Bytes 0 to 2047 of no offset form a valid pack.
ADVERSARIAL_UNIT = (bytes([0x00, 0x00, 0x01, 0xE0, 0x00, 0x0E]) +
                    bytes([0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00,
                           0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8]))


def write_adversarial(path, size):
    unit = ADVERSARIAL_UNIT
    block = unit * (CHUNK // len(unit) + 2)
    with open(path, "wb") as out:
        done = 0
        while done < size:
            # Keep the 20-byte period across chunks.
            phase = done % len(unit)
            n = min(CHUNK, size - done)
            out.write(block[phase:phase + n])
            done += n


def write_damaged(src, dst, fraction, seed):
    with open(src, "rb") as f:
        data = bytearray(f.read())
    rng = random.Random(seed)
    target = int(len(data) * fraction)
    done = 0
    while done < target:
        length = rng.randint(1, 8192)
        start = rng.randrange(0, len(data) - length)
        data[start:start + length] = rng.randbytes(length)
        done += length
    with open(dst, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) >= 5 and argv[1] == "random":
        write_random(argv[2], int(argv[3]), int(argv[4]))
    elif len(argv) >= 4 and argv[1] == "adversarial":
        write_adversarial(argv[2], int(argv[3]))
    elif len(argv) >= 6 and argv[1] == "damage":
        write_damaged(argv[2], argv[3], float(argv[4]), int(argv[5]))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

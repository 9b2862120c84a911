#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Damages a clean program stream one way, the same bytes for one seed.

    damage.py KIND CLEAN OTHER OUT SEED

KIND is one of KINDS below; OTHER is a second clean stream, for the kinds
that join two. Prints the clean clips the damaged file was made of (CLEAN,
and OTHER for joins), one per line, for the reference decode. Each kind is
a function (clean bytes, other bytes, random) -> (damaged bytes, the clips
it holds in order, as "clean" and "other").
"""
import random
import sys

PACK = 2048


def scr_of(p):
    return ((p[4] >> 3 & 7) << 30 | (p[4] & 3) << 28 | p[5] << 20 | (p[6] >> 3) << 15 | (p[6] & 3) << 13 |
            p[7] << 5 | p[8] >> 3)


def packets(pack):
    """(offset, stream id, length) of each packet of a well-formed pack."""
    pos = 14 + (pack[13] & 7)
    out = []
    while pos + 6 <= PACK:
        length = pack[pos + 4] << 8 | pack[pos + 5]
        out.append((pos, pack[pos + 3], length))
        pos += 6 + length
    return out


def packs(data):
    return [data[i:i + PACK] for i in range(0, len(data) - PACK + 1, PACK)]


def junk(rng, n):
    """Random bytes with pack start codes planted, none of them a pack."""
    b = bytearray(rng.getrandbits(8) for _ in range(n))
    for _ in range(n // 512):
        at = rng.randrange(0, max(1, n - 16))
        b[at:at + 5] = b"\x00\x00\x01\xba\x44"
    return b


def pick(rng, data, count, test):
    """count distinct pack indices whose pack passes test, not the first two."""
    ps = packs(data)
    cands = [i for i in range(2, len(ps)) if test(ps[i])]
    return sorted(rng.sample(cands, min(count, len(cands))))


def stamped(pack):
    for pos, sid, length in packets(pack):
        if sid not in (0xBB, 0xBE, 0xBF) and length > 8 and pack[pos + 6] & 0xC0 == 0x80 and pack[pos + 7] >> 6 in (2, 3):
            return pos
    return None


def header_flips(data, other, rng):
    d = bytearray(data)
    for i in pick(rng, data, 12, lambda p: True):
        for _ in range(rng.choice((1, 1, 2))):
            bit = rng.randrange(0, 24 * 8)
            d[i * PACK + bit // 8] ^= 1 << (bit % 8)
    return d, ["clean"]


def scr_flip(data, other, rng):
    d = bytearray(data)
    for i in pick(rng, data, 6, lambda p: True):
        # A bit of the SCR base worth a tenth of a second or more.
        bit = rng.randrange(13, 33)
        at = i * PACK
        scr = scr_of(d[at:at + PACK]) ^ (1 << bit)
        d[at + 4] = (d[at + 4] & 0xC4) | (scr >> 30 & 7) << 3 | (scr >> 28 & 3)
        d[at + 5] = scr >> 20 & 0xFF
        d[at + 6] = (d[at + 6] & 0x04) | (scr >> 15 & 0x1F) << 3 | (scr >> 13 & 3)
        d[at + 7] = scr >> 5 & 0xFF
        d[at + 8] = (d[at + 8] & 0x07) | (scr & 0x1F) << 3
    return d, ["clean"]


def rate_before_join(data, other, rng):
    d = bytearray(data + other)
    # The last pack before the join: a mux rate of 1 (50 bytes/s).
    at = len(data) - PACK
    d[at + 10], d[at + 11], d[at + 12] = 0, 0, 0x07
    return d, ["clean", "other"]


def insert_multi(data, other, rng):
    # Into a packet before the last: the packet chain breaks. (Bytes that go
    # into the last packet leave the pack well-formed, and push out only the
    # bytes after them, which a plain repair already passes over.)
    d = bytearray(data)
    chosen = pick(rng, data, 6, lambda p: len(packets(p)) > 1)
    for i in reversed(chosen):
        pos, sid, length = rng.choice(packets(d[i * PACK:(i + 1) * PACK])[:-1])
        at = i * PACK + pos + 6 + rng.randrange(0, length + 1)
        d[at:at] = junk(rng, rng.randrange(100, 600))
    return d, ["clean"]


def bad_length(data, other, rng):
    d = bytearray(data)
    for i in pick(rng, data, 8, lambda p: True):
        pos, sid, length = rng.choice(packets(data[i * PACK:(i + 1) * PACK]))
        d[i * PACK + pos + 4] = rng.getrandbits(8)
        d[i * PACK + pos + 5] = rng.getrandbits(8)
    return d, ["clean"]


def cutoff_last(data, other, rng):
    # Inside the last pack, after its first packet.
    last = len(data) - PACK
    pos, sid, length = packets(data[last:])[0]
    return bytearray(data[:last + pos + 6 + length + rng.randrange(1, PACK - pos - 6 - length)]), ["clean"]


def every_other_zeroed(data, other, rng):
    d = bytearray(data)
    for at in range(PACK, len(d), 2 * PACK):
        d[at:at + PACK] = bytes(PACK)
    return d, ["clean"]


def zeroed_sectors(data, other, rng):
    d = bytearray(data)
    for i in pick(rng, data, 6, lambda p: True):
        n = rng.randrange(1, 5)
        d[i * PACK:(i + n) * PACK] = bytes(len(d[i * PACK:(i + n) * PACK]))
    return d, ["clean"]


def garbage_bursts(data, other, rng):
    d = bytearray(data)
    for _ in range(8):
        n = rng.randrange(100, 3000)
        at = rng.randrange(PACK, len(d) - n)
        d[at:at + n] = junk(rng, n)
    return d, ["clean"]


def deletions(data, other, rng):
    d = bytearray(data)
    for _ in range(6):
        n = rng.randrange(1, 1500)
        at = rng.randrange(2 * PACK, len(d) - n)
        del d[at:at + n]
    return d, ["clean"]


def cuts(data, other, rng):
    d = bytearray(data)
    n = len(d) // PACK
    # Two stretches of whole packs, a few seconds each: the clock jumps ahead.
    for start in sorted(rng.sample(range(n // 5, n * 4 // 5 - 300, 150), 2), reverse=True):
        length = rng.randrange(100, 300)
        del d[start * PACK:(start + length) * PACK]
    return d, ["clean"]


def joins(data, other, rng):
    return bytearray(data + other + data), ["clean", "other", "clean"]


def leading_junk(data, other, rng):
    return junk(rng, 300 * 1024) + data, ["clean"]


def truncation(data, other, rng):
    return bytearray(data[:rng.randrange(len(data) * 7 // 10, len(data) - PACK)]), ["clean"]


def pts_flips(data, other, rng):
    d = bytearray(data)
    for i in pick(rng, data, 10, lambda p: stamped(p) is not None):
        pos = stamped(data[i * PACK:(i + 1) * PACK])
        # A bit of the PTS worth two seconds or more; never a marker bit.
        bit = rng.randrange(18, 33)
        byte = {32: 0, 31: 0, 30: 0}.get(bit, None)
        if byte is None:
            byte, shift = (1, bit - 22) if bit >= 22 else (2, bit - 15 + 1)
        else:
            shift = bit - 30 + 1
        d[i * PACK + pos + 9 + byte] ^= 1 << shift
    return d, ["clean"]


KINDS = {
    "header-flips": header_flips,
    "scr-flip": scr_flip,
    "rate-before-join": rate_before_join,
    "insert-multi": insert_multi,
    "bad-length": bad_length,
    "cutoff-last": cutoff_last,
    "every-other-zeroed": every_other_zeroed,
    "zeroed-sectors": zeroed_sectors,
    "garbage-bursts": garbage_bursts,
    "deletions": deletions,
    "cuts": cuts,
    "joins": joins,
    "leading-junk": leading_junk,
    "truncation": truncation,
    "pts-flips": pts_flips,
}


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in KINDS:
        sys.exit(f"usage: damage.py KIND CLEAN OTHER OUT SEED; KIND one of {' '.join(KINDS)}")
    kind, clean, other, out, seed = sys.argv[1:]
    data = open(clean, "rb").read()
    second = open(other, "rb").read()
    damaged, clips = KINDS[kind](data, second, random.Random(f"{kind}:{seed}"))
    with open(out, "wb") as f:
        f.write(damaged)
    for c in clips:
        print(clean if c == "clean" else other)


if __name__ == "__main__":
    main()

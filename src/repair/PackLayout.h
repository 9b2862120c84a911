/* SPDX-License-Identifier: Zlib */
// The byte layout of a 2048-byte program stream pack, the rule by which
// 2048 bytes count as a well-formed pack, and the clock fields that the
// re-stamping writer reads and rewrites.
#ifndef PELLICOR_REPAIR_PACKLAYOUT_H
#define PELLICOR_REPAIR_PACKLAYOUT_H

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellicor {

enum : int32_t {
    PACK_SIZE = 2048,
    READ_BUFFER_SIZE = 100 * PACK_SIZE,
    // Two packs back to back: the first good cell.
    CELL_SIZE = 2 * PACK_SIZE,
    PACK_HEADER_SIZE = 14,
    PACKET_HEAD_SIZE = 6,
    STREAM_ID_SYSTEM_HEADER = 0xBB,
};
static_assert(READ_BUFFER_SIZE == 204800, "the read buffer holds one hundred packs");

const int64_t CLOCK_MODULUS = int64_t(1) << 33;
const int64_t CLOCK_MASK = CLOCK_MODULUS - 1;

// True when the 2048 bytes at p are a well-formed pack: an MPEG-2 pack
// header, then a chain of packets, each starting 00 00 01, whose declared
// lengths end exactly at byte 2048. Reads nothing past p[2047], writes
// nothing, and rejects almost every offset at its first byte.
inline bool IsValidPack(const uint8_t *p)
{
    if (p[0] != 0x00 || p[1] != 0x00 || p[2] != 0x01 || p[3] != 0xBA)
        return false;
    if ((p[4] & 0xC0) != 0x40)
        return false;
    uint32_t pos = PACK_HEADER_SIZE + (p[13] & 7);
    // Each step advances by at least 6 and starts at most at 2042: no more
    // than 339 steps.
    while (pos + 5 < uint32_t(PACK_SIZE)) {
        if (p[pos] != 0x00 || p[pos + 1] != 0x00 || p[pos + 2] != 0x01)
            break;
        pos += PACKET_HEAD_SIZE + (uint32_t(p[pos + 4]) << 8 | p[pos + 5]);
    }
    return pos == uint32_t(PACK_SIZE);
}

// True when 00 00 01 BA begins at p[c].
inline bool IsPackStartCodeAt(const uint8_t *p, int32_t c)
{
    return p[c + 3] == 0xBA && p[c + 2] == 0x01 && p[c + 1] == 0x00 && p[c] == 0x00;
}

// The lowest index c in [nFrom, nTo) at which 00 00 01 BA begins, or nTo.
// Every offset at which a pack can begin starts so, which lets a scan pass
// over everything else at memory speed. Bytes p[nFrom] to p[nTo + 2] must
// be readable.
inline int32_t FindPackStartCode(const uint8_t *p, int32_t nFrom, int32_t nTo)
{
    int32_t c = nFrom;
#if defined(__SSE2__)
    // Sixteen candidates at a time: the pair 01 BA at bytes 2 and 3 is rare
    // in any data but a stream, and a block without it is passed at once.
    const __m128i vOne = _mm_set1_epi8(0x01);
    const __m128i vBa = _mm_set1_epi8(static_cast<char>(0xBA));
    const auto pairAt = [&](int32_t k) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k + 2));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k + 3));
        return _mm_and_si128(_mm_cmpeq_epi8(a, vOne), _mm_cmpeq_epi8(b, vBa));
    };
    // The first of the sixteen candidates from k whose pair is in nMask and
    // that begins 00 00, or -1.
    const auto firstIn = [&](int32_t k, unsigned nMask) {
        for (; nMask != 0; nMask &= nMask - 1) {
            const int32_t j = k + __builtin_ctz(nMask);
            if (p[j] == 0x00 && p[j + 1] == 0x00)
                return j;
        }
        return int32_t(-1);
    };
    // Sixty-four candidates with one test of the mask: over random bytes or
    // payload this loop is the search's whole cost per offset.
    while (c + 64 <= nTo) {
        const __m128i m0 = pairAt(c), m1 = pairAt(c + 16), m2 = pairAt(c + 32), m3 = pairAt(c + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) != 0) {
            const __m128i am[4] = {m0, m1, m2, m3};
            for (int32_t b = 0; b < 4; ++b) {
                const int32_t j = firstIn(c + 16 * b, unsigned(_mm_movemask_epi8(am[b])));
                if (j >= 0)
                    return j;
            }
        }
        c += 64;
    }
    while (c + 16 <= nTo) {
        const int32_t j = firstIn(c, unsigned(_mm_movemask_epi8(pairAt(c))));
        if (j >= 0)
            return j;
        c += 16;
    }
    for (; c < nTo; ++c)
        if (IsPackStartCodeAt(p, c))
            return c;
    return nTo;
#else
    int32_t j = c + 3;
    const int32_t nEnd = nTo + 3;
    while (j < nEnd) {
        const void *pHit = std::memchr(p + j, 0xBA, size_t(nEnd - j));
        if (!pHit)
            return nTo;
        j = int32_t(static_cast<const uint8_t *>(pHit) - p);
        if (IsPackStartCodeAt(p, j - 3))
            return j - 3;
        ++j;
    }
    return nTo;
#endif
}

// system_clock_reference_base, bytes 4 to 8 of the pack header.
inline int64_t ReadScr(const uint8_t *p)
{
    return int64_t(p[4] >> 3 & 7) << 30 | int64_t(p[4] & 3) << 28 | int64_t(p[5]) << 20 | int64_t(p[6] >> 3) << 15 |
           int64_t(p[6] & 3) << 13 | int64_t(p[7]) << 5 | int64_t(p[8] >> 3);
}

// Stores the low 33 bits of llScr; the '01', the marker bits and the
// extension keep their values.
inline void WriteScr(uint8_t *p, int64_t llScr)
{
    uint64_t n = uint64_t(llScr) & uint64_t(CLOCK_MASK);
    p[4] = uint8_t((p[4] & 0xC4) | (n >> 30 & 7) << 3 | (n >> 28 & 3));
    p[5] = uint8_t(n >> 20);
    p[6] = uint8_t((p[6] & 0x04) | (n >> 15 & 0x1F) << 3 | (n >> 13 & 3));
    p[7] = uint8_t(n >> 5);
    p[8] = uint8_t((p[8] & 0x07) | (n & 0x1F) << 3);
}

// program_mux_rate, 22 bits in units of 50 bytes per second.
inline int32_t ReadMuxRate(const uint8_t *p)
{
    return int32_t(p[10]) << 14 | int32_t(p[11]) << 6 | int32_t(p[12] >> 2);
}

// Stores nRate (22 bits); the two marker bits after it keep their values.
inline void WriteMuxRate(uint8_t *p, int32_t nRate)
{
    p[10] = uint8_t(nRate >> 14);
    p[11] = uint8_t(nRate >> 6);
    p[12] = uint8_t((p[12] & 0x03) | (nRate & 0x3F) << 2);
}

// A five-byte PTS or DTS field.
inline int64_t ReadTimeStamp(const uint8_t *p)
{
    return int64_t(p[0] >> 1 & 7) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 | int64_t(p[3]) << 7 |
           int64_t(p[4] >> 1);
}

// Stores the low 33 bits of llStamp; the prefix and marker bits stay.
inline void WriteTimeStamp(uint8_t *p, int64_t llStamp)
{
    uint64_t n = uint64_t(llStamp) & uint64_t(CLOCK_MASK);
    p[0] = uint8_t((p[0] & 0xF1) | (n >> 30 & 7) << 1);
    p[1] = uint8_t(n >> 22);
    p[2] = uint8_t((p[2] & 0x01) | (n >> 15 & 0x7F) << 1);
    p[3] = uint8_t(n >> 7);
    p[4] = uint8_t((p[4] & 0x01) | (n & 0x7F) << 1);
}

// The stream ids whose packets carry no optional PES header.
inline bool HasPesHeader(uint8_t nStreamId)
{
    switch (nStreamId) {
    case 0xBC:
    case 0xBE:
    case 0xBF:
    case 0xF0:
    case 0xF1:
    case 0xF2:
    case 0xF8:
    case 0xFF: return false;
    default: return true;
    }
}

} // namespace pellicor

#endif

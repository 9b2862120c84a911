/* SPDX-License-Identifier: Zlib */
// What the whole-repair harnesses check every target by: the pack rule,
// read afresh from the stream's layout rather than taken from the engine,
// and a check that aborts the run, naming what broke.
#ifndef PELLICOR_FUZZ_FUZZCHECKS_H
#define PELLICOR_FUZZ_FUZZCHECKS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

const int PACK_SIZE = 2048;

// An MPEG-2 pack header, then packets each starting 00 00 01 whose lengths
// end exactly at byte 2048.
inline bool IsWellFormedPack(const uint8_t *p)
{
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA || (p[4] & 0xC0) != 0x40)
        return false;
    int pos = 14 + (p[13] & 7);
    while (pos + 6 <= PACK_SIZE) {
        if (p[pos] != 0 || p[pos + 1] != 0 || p[pos + 2] != 1)
            return false;
        pos += 6 + (p[pos + 4] << 8 | p[pos + 5]);
    }
    return pos == PACK_SIZE;
}

inline void Require(bool bHolds, const char *pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "invariant broken: %s\n", pszWhat);
        std::abort();
    }
}

} // namespace fuzzcheck

#endif

// SPDX-License-Identifier: Zlib
#include "ScrambleCheck.h"

#include <algorithm>
#include <vector>

namespace pellicor {
namespace disc {

static const int kPack = 2048;
static const int kPacksPerStretch = 128;

void CountScrambledPackets(const uint8_t *p, int &nScrambled, int &nMedia)
{
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA || (p[4] & 0xC0) != 0x40)
        return;
    int i = 14 + (p[13] & 7);
    while (i + 6 <= kPack) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
            return;
        const uint8_t nId = p[i + 3];
        const int nLength = (p[i + 4] << 8) | p[i + 5];
        const bool bMedia = (nId >= 0xC0 && nId <= 0xEF) || nId == 0xBD;
        if (bMedia && i + 7 <= kPack && (p[i + 6] & 0xC0) == 0x80) {
            ++nMedia;
            if ((p[i + 6] & 0x30) != 0)
                ++nScrambled;
        }
        i += 6 + nLength;
    }
}

ScrambleVerdict CheckScrambling(const PellicorExtSource &source, int64_t llSize)
{
    const int64_t llPacks = llSize / kPack;
    if (llPacks <= 0)
        return SCRAMBLE_CLEAR;
    std::vector<uint8_t> v(size_t(kPacksPerStretch) * kPack);
    int nScrambled = 0, nMedia = 0, nReadable = 0;
    for (int nQuarter = 0; nQuarter < 4; ++nQuarter) {
        // Each stretch ends where the next quarter begins: in a title
        // shorter than four stretches, a pack looked at twice would count
        // its damage twice.
        const int64_t llFirst = llPacks * nQuarter / 4;
        const int64_t llCount = std::min<int64_t>(kPacksPerStretch, llPacks * (nQuarter + 1) / 4 - llFirst);
        if (llCount <= 0)
            continue;
        int nError = 0;
        const uint32_t nGot =
            source.pfnReadAt(source.pContext, v.data(), uint32_t(llCount * kPack), llFirst * kPack, &nError);
        nReadable += nGot > 0 ? 1 : 0;
        for (uint32_t n = 0; n + kPack <= nGot; n += kPack)
            CountScrambledPackets(v.data() + n, nScrambled, nMedia);
    }
    if (nReadable == 0)
        return SCRAMBLE_READ_FAILED;
    // Damage can make a packet look scrambled here and there; an encrypted
    // title has most of its packets so.
    return nScrambled >= 4 && nScrambled * 4 >= nMedia ? SCRAMBLE_ENCRYPTED : SCRAMBLE_CLEAR;
}

} // namespace disc
} // namespace pellicor

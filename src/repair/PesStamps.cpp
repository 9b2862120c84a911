// SPDX-License-Identifier: Zlib
#include "PesStamps.h"

#include <cstring>

namespace pellicor {

int32_t StreamKey(const uint8_t *pHead, uint32_t nLen)
{
    const uint32_t nPayload = 9 + pHead[8];
    if (pHead[3] == 0xBD && nPayload < PACKET_HEAD_SIZE + nLen)
        return 256 + pHead[nPayload];
    return pHead[3];
}

int32_t LaterUnits(const uint8_t *pHead, uint32_t nLen, int32_t nKey)
{
    const uint32_t nFrom = 9 + pHead[8], nTo = PACKET_HEAD_SIZE + nLen;
    if (nKey >= 0xE0 && nKey <= 0xEF) {
        // 00 00 01 00, found by its 01: rare in coded video, and memchr
        // passes over the rest at memory speed.
        int32_t nPictures = 0;
        const uint8_t *p = pHead + nFrom + 2, *const pEnd = pHead + nTo - 1;
        while (p < pEnd) {
            p = static_cast<const uint8_t *>(std::memchr(p, 0x01, size_t(pEnd - p)));
            if (!p)
                break;
            if (p[1] == 0x00 && p[-1] == 0x00 && p[-2] == 0x00)
                ++nPictures;
            ++p;
        }
        return nPictures > 1 ? nPictures - 1 : 0;
    }
    // AC-3, DTS and LPCM: the sub-stream id, then the count of frames that
    // begin in the packet.
    if (nKey >= 256 + 0x80 && nKey <= 256 + 0xAF && nFrom + 1 < nTo)
        return pHead[nFrom + 1] > 1 ? pHead[nFrom + 1] - 1 : 0;
    return 0;
}

void DropStamps(uint8_t *pHead, int32_t nFlags, bool bPts)
{
    const int32_t nHeaderEnd = 9 + pHead[8];
    // What goes: the DTS, or every stamp there is.
    const int32_t nFrom = bPts ? 9 : 14;
    const int32_t nGone = (nFlags == 3 ? 19 : 14) - nFrom;
    std::memmove(pHead + nFrom, pHead + nFrom + nGone, size_t(nHeaderEnd - nFrom - nGone));
    std::memset(pHead + nHeaderEnd - nGone, 0xFF, size_t(nGone));
    if (bPts) {
        pHead[7] &= 0x3F;
    } else {
        pHead[7] = uint8_t((pHead[7] & 0x3F) | 0x80);
        pHead[9] = uint8_t((pHead[9] & 0x0F) | 0x20);
    }
}

} // namespace pellicor

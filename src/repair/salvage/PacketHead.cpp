// SPDX-License-Identifier: Zlib
#include "PacketHead.h"

namespace pellicor {

// Searches the known stream ids for the one nearest p[3], then adds the prefix's own bit errors.
int HeadDistance(const uint8_t *p, uint8_t *pnId)
{
    static const uint8_t kSingles[] = {STREAM_ID_SYSTEM_HEADER, 0xBD, 0xBE, 0xBF};
    int nBestId = BitDistance(p[3], 0xC0);
    uint8_t nId = 0xC0;
    // C0 to EF: the top two bits 11, then anything up to 10 1111.
    for (int n = 0xC0; n <= 0xEF && nBestId > 0; ++n) {
        const int d = BitDistance(p[3], uint8_t(n));
        // Ties keep the id met first: 0xF0 is one bit from 0xD0 and 0xE0, and yields 0xD0.
        if (d < nBestId) {
            nBestId = d;
            nId = uint8_t(n);
        }
    }
    // One of these wins only when strictly nearer than the range above.
    for (uint8_t n : kSingles) {
        const int d = BitDistance(p[3], n);
        if (d < nBestId) {
            nBestId = d;
            nId = n;
        }
    }
    *pnId = nId;
    return BitDistance(p[0], 0x00) + BitDistance(p[1], 0x00) + BitDistance(p[2], 0x01) + nBestId;
}

} // namespace pellicor

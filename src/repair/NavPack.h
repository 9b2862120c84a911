/* SPDX-License-Identifier: Zlib */
// What a NAV pack says of where it lies: the VOB and the cell its DSI
// names. A title set's VOBs each bring a clock of their own; where the next
// one begins, its first NAV pack says so.
#ifndef PELLICOR_REPAIR_NAVPACK_H
#define PELLICOR_REPAIR_NAVPACK_H

#include <cstdint>

#include "PackLayout.h"

namespace pellicor {

struct NavCell {
    int32_t nVob;  // the DSI's VOB id
    int32_t nCell; // its cell id within that VOB
};

// True when the valid pack p holds a DSI packet (private stream 2 whose
// first byte is 1) long enough to name its VOB and cell; *pCell then holds
// them. Never reads past byte 2047 of the pack.
inline bool ReadNavCell(const uint8_t *p, NavCell *pCell)
{
    // The DSI's VOB id is at bytes 24 and 25 of its data, the cell id at 27.
    const uint32_t kDsiSubstream = 0x01, kCellEnd = 1 + 28;
    uint32_t nPos = PACK_HEADER_SIZE + (p[13] & 7);
    while (nPos + PACKET_HEAD_SIZE < uint32_t(PACK_SIZE)) {
        const uint32_t nLen = uint32_t(p[nPos + 4]) << 8 | p[nPos + 5];
        if (nPos + PACKET_HEAD_SIZE + nLen > uint32_t(PACK_SIZE))
            return false;
        const uint8_t *pData = p + nPos + PACKET_HEAD_SIZE;
        if (p[nPos + 3] == 0xBF && nLen >= kCellEnd && pData[0] == kDsiSubstream) {
            pCell->nVob = int32_t(pData[1 + 24]) << 8 | pData[1 + 25];
            pCell->nCell = pData[1 + 27];
            return true;
        }
        nPos += PACKET_HEAD_SIZE + nLen;
    }
    return false;
}

} // namespace pellicor

#endif

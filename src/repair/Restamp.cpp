// SPDX-License-Identifier: Zlib
#include "Restamp.h"

#include "PackLayout.h"

namespace pellicor {

// Shifts the PTS and DTS of one packet in place; p is its head and nLen its declared length.
// RestampPack walks the chain and calls this with the offset it has just added to the SCR, so
// stamps and SCR keep their distance. A packet that fails a test stays as it is.
static void RestampPacket(uint8_t *p, uint32_t nLen, int64_t llOffset)
{
    if (nLen <= 3)
        return;
    if (!HasPesHeader(p[3]))
        return;
    if ((p[6] & 0xC0) != 0x80)
        return;
    uint32_t nHeaderLen = p[8];
    // nLen counts from byte 6, so it must cover bytes 6 to 8 as well as nHeaderLen: a header
    // length of 5 needs nLen of at least 8.
    if (nHeaderLen + 3 > nLen)
        return;
    uint32_t nFlags = p[7] >> 6;
    if (nFlags == 2 && nHeaderLen >= 5) {
        WriteTimeStamp(p + 9, ReadTimeStamp(p + 9) + llOffset);
    } else if (nFlags == 3 && nHeaderLen >= 10) {
        WriteTimeStamp(p + 9, ReadTimeStamp(p + 9) + llOffset);
        WriteTimeStamp(p + 14, ReadTimeStamp(p + 14) + llOffset);
    }
}

void RestampPack(uint8_t *p, int64_t llOffset)
{
    WriteScr(p, ReadScr(p) + llOffset);
    uint32_t pos = PACK_HEADER_SIZE + (p[13] & 7);
    while (pos + 5 < uint32_t(PACK_SIZE)) {
        uint32_t nLen = uint32_t(p[pos + 4]) << 8 | p[pos + 5];
        // A valid pack's chain ends at 2048 exactly; this guard only keeps
        // a misused call inside the pack.
        if (pos + PACKET_HEAD_SIZE + nLen > uint32_t(PACK_SIZE))
            break;
        if (p[pos + 3] != STREAM_ID_SYSTEM_HEADER)
            RestampPacket(p + pos, nLen, llOffset);
        // With no stuffing, a lone packet of length 2028 gives 14 + 6 + 2028 = 2048, which ends
        // the loop.
        pos += PACKET_HEAD_SIZE + nLen;
    }
}

} // namespace pellicor

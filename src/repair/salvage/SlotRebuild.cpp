// SPDX-License-Identifier: Zlib
#include "SlotRebuild.h"

#include <cstring>

#include "PackPadding.h"
#include "PacketHead.h"
#include "PesHeaderMend.h"

namespace pellicor {

// Bit errors a slot may carry in its start code and '01', in its first
// packet head, and in both together, and still count as a damaged pack.
// Zeros are six bits from a start code; random bytes some sixteen.
static const int kMaxStartBits = 3;
static const int kMaxHeadBits = 3;
static const int kMaxShapeBits = 4;
// A declared length is believed when a head this close follows it.
static const int kMaxNextHeadBits = 2;

int32_t SlotShapedLikePack(const uint8_t *pSlot)
{
    const int nStart = PackStartDistance(pSlot) + BitDistance(uint8_t(pSlot[4] >> 6), 1);
    if (nStart > kMaxStartBits)
        return -1;
    // The declared stuffing first, so that it wins a tie.
    const int32_t nDeclared = pSlot[13] & 7;
    int32_t nBest = -1;
    int nBestBits = kMaxHeadBits + 1;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t s = (nDeclared + k) & 7;
        uint8_t nId;
        const int d = HeadDistance(pSlot + PACK_HEADER_SIZE + s, &nId);
        if (d < nBestBits) {
            nBestBits = d;
            nBest = s;
        }
    }
    return nBest >= 0 && nStart + nBestBits <= kMaxShapeBits ? nBest : -1;
}

// The first exact packet head in [nFrom, PACK_SIZE - 6], else PACK_SIZE.
static int32_t NextHead(const uint8_t *p, int32_t nFrom)
{
    for (int32_t q = nFrom; q + PACKET_HEAD_SIZE <= PACK_SIZE; ++q)
        if (IsPacketHeadAt(p + q))
            return q;
    return PACK_SIZE;
}

// Where the packet at pos ends with one bit of its length flipped, when
// that end is the slot's or a head's (within a few bit errors); else nEnd.
static int32_t OneFlipEnd(const uint8_t *p, int32_t pos, int32_t nEnd)
{
    const int32_t nLength = PacketLength(p + pos);
    for (int32_t k = 0; k < 16; ++k) {
        const int32_t nFlipped = pos + PACKET_HEAD_SIZE + (nLength ^ (1 << k));
        uint8_t nId;
        if (nFlipped == PACK_SIZE || (nFlipped > pos + PACKET_HEAD_SIZE && nFlipped + PACKET_HEAD_SIZE <= PACK_SIZE &&
                                      HeadDistance(p + nFlipped, &nId) <= kMaxNextHeadBits))
            return nFlipped;
    }
    return nEnd;
}

bool RebuildSlot(const uint8_t *pSlot, const SlotClock &clock, uint8_t *pOut, PackSalvage *pResult)
{
    const int32_t nStuffing = SlotShapedLikePack(pSlot);
    if (nStuffing < 0)
        return false;
    uint8_t *p = pOut;
    std::memcpy(p, pSlot, PACK_SIZE);
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = 0xBA;
    p[4] = uint8_t((p[4] & 0x3F) | 0x44);
    p[6] |= 0x04;
    p[8] |= 0x04;
    p[9] |= 0x01;
    p[12] |= 0x03;
    p[13] = uint8_t(0xF8 | nStuffing);
    std::memset(p + PACK_HEADER_SIZE, 0xFF, size_t(nStuffing));
    const int64_t llScr = ReadScr(p);
    if (llScr < clock.llLow || llScr > clock.llHigh)
        WriteScr(p, clock.llFallback);
    if (clock.nRate > 0 && ReadMuxRate(p) != clock.nRate)
        WriteMuxRate(p, clock.nRate);

    const int32_t nFirst = PACK_HEADER_SIZE + nStuffing;
    int32_t pos = nFirst;
    while (pos + PACKET_HEAD_SIZE <= PACK_SIZE) {
        uint8_t nId;
        if (HeadDistance(p + pos, &nId) > kMaxHeadBits)
            break;
        p[pos] = 0x00;
        p[pos + 1] = 0x00;
        p[pos + 2] = 0x01;
        p[pos + 3] = nId;
        int32_t nEnd = pos + PACKET_HEAD_SIZE + PacketLength(p + pos);
        uint8_t nNextId;
        const bool bTiles = nEnd == PACK_SIZE || (nEnd + PACKET_HEAD_SIZE <= PACK_SIZE &&
                                                  HeadDistance(p + nEnd, &nNextId) <= kMaxNextHeadBits);
        if (!bTiles) {
            // Up to the next head; a length that ends inside the slot with
            // no head after it is believed, and what follows is padded,
            // unless one bit of it flipped back makes it tile.
            const int32_t nHead = NextHead(p, pos + PACKET_HEAD_SIZE);
            if (nHead < PACK_SIZE || nEnd + PACKET_HEAD_SIZE > PACK_SIZE)
                nEnd = nHead;
            else
                nEnd = OneFlipEnd(p, pos, nEnd);
            WritePacketLength(p + pos, uint32_t(nEnd - pos - PACKET_HEAD_SIZE));
        }
        MendPesHeader(p + pos, nEnd - pos);
        pos = nEnd;
    }
    if (pos == nFirst || !FinishPack(p, pos))
        return false;
    *pResult = PackSalvage{PACK_SIZE, pos, pos, PACK_SIZE - pos};
    return IsValidPack(p);
}

} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "PackPadding.h"

#include <cstring>

#include "PacketHead.h"

namespace pellicor {

// Both time stamps and the 32 stuffing bytes MPEG-2 allows: a longer PES
// header is not made longer still.
static const uint32_t kMaxPesHeaderData = 42;

// Opens nRoom bytes of 0xFF at nAt, moving [nAt, nEnd) up.
static void OpenStuffing(uint8_t *p, int32_t nAt, int32_t nEnd, int32_t nRoom)
{
    std::memmove(p + nAt + nRoom, p + nAt, size_t(nEnd - nAt));
    std::memset(p + nAt, 0xFF, size_t(nRoom));
}

bool FinishPack(uint8_t *p, int32_t nEnd)
{
    const int32_t nRoom = PACK_SIZE - nEnd;
    if (nRoom == 0)
        return true;
    if (nRoom >= PACKET_HEAD_SIZE) {
        WritePaddingPacket(p + nEnd, nRoom);
        return true;
    }
    // Too little for a packet of its own. The pack header's stuffing comes
    // first: it moves every packet but changes none.
    const int32_t nStuffing = p[13] & 7;
    const int32_t nFirst = PACK_HEADER_SIZE + nStuffing;
    if (nStuffing + nRoom <= 7) {
        OpenStuffing(p, nFirst, nEnd, nRoom);
        p[13] = uint8_t((p[13] & 0xF8) | (nStuffing + nRoom));
        return true;
    }
    // Else the first MPEG-2 PES header that has room for more stuffing.
    int32_t pos = nFirst;
    while (pos + 9 <= nEnd) {
        uint8_t *pHead = p + pos;
        const uint32_t nLen = PacketLength(pHead);
        const uint32_t nHeaderLen = pHead[8];
        if (HasPesHeader(pHead[3]) && pHead[3] != STREAM_ID_SYSTEM_HEADER && nLen >= 3 && (pHead[6] & 0xC0) == 0x80 &&
            nHeaderLen + 3 <= nLen && nHeaderLen + uint32_t(nRoom) <= kMaxPesHeaderData &&
            nLen + uint32_t(nRoom) <= 0xFFFF) {
            OpenStuffing(p, pos + 9 + int32_t(nHeaderLen), nEnd, nRoom);
            pHead[8] = uint8_t(nHeaderLen + uint32_t(nRoom));
            WritePacketLength(pHead, nLen + uint32_t(nRoom));
            return true;
        }
        pos += PACKET_HEAD_SIZE + int32_t(nLen);
    }
    return false;
}

} // namespace pellicor

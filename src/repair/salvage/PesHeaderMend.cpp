// SPDX-License-Identifier: Zlib
#include "PesHeaderMend.h"

#include "../PackLayout.h"
#include "PacketHead.h"

namespace pellicor {

// The 4-bit prefix and the three marker bits of a PTS or DTS.
static bool MendStamp(uint8_t *q, uint8_t nPrefix)
{
    const uint8_t a0 = uint8_t(nPrefix << 4 | (q[0] & 0x0E) | 1), a2 = uint8_t(q[2] | 1), a4 = uint8_t(q[4] | 1);
    const bool bChanged = a0 != q[0] || a2 != q[2] || a4 != q[4];
    q[0] = a0;
    q[2] = a2;
    q[4] = a4;
    return bChanged;
}

// A PTS or DTS with its prefix and every marker bit as they should be.
static bool LooksLikeStamp(const uint8_t *q, uint8_t nPrefix)
{
    return q[0] >> 4 == nPrefix && (q[0] & 1) && (q[2] & 1) && (q[4] & 1);
}

// The stamps the flags of the PES header at pHead declare, each as it
// should be (the bytes readable).
static bool LooksLikeStamps(const uint8_t *pHead)
{
    const int32_t nFlags = pHead[7] >> 6;
    if (nFlags == 2)
        return LooksLikeStamp(pHead + 9, 2);
    return nFlags == 3 && LooksLikeStamp(pHead + 9, 3) && LooksLikeStamp(pHead + 14, 1);
}

// Bytes of the optional fields the flags byte declares, when they are the
// stamps alone; -1 with any other field, whose lengths are not all fixed.
static int32_t StampBytes(uint8_t nFlags)
{
    if ((nFlags & 0x3F) != 0)
        return -1;
    return nFlags >> 6 == 2 ? 5 : nFlags >> 6 == 3 ? 10 : 0;
}

bool MendPesHeader(uint8_t *pHead, int32_t nSize)
{
    if (!HasPesHeader(pHead[3]) || pHead[3] == STREAM_ID_SYSTEM_HEADER || nSize < PACKET_HEAD_SIZE + 3)
        return false;
    bool bChanged = false;
    if ((pHead[6] & 0xC0) != 0x80 && BitDistance(uint8_t(pHead[6] >> 6), 2) == 1) {
        pHead[6] = uint8_t((pHead[6] & 0x3F) | 0x80);
        bChanged = true;
    }
    if ((pHead[6] & 0xC0) != 0x80)
        return bChanged;
    int32_t nFields = StampBytes(pHead[7]);
    const int32_t nHeaderLen = pHead[8];
    const int32_t nRoom = nSize - PACKET_HEAD_SIZE - 3; // bytes after the length byte
    if (nFields > nHeaderLen && nFields <= nRoom && !LooksLikeStamps(pHead)) {
        // The flags declare stamps the length has no room for, and the
        // bytes are none: the flags flipped. Those the length holds stay.
        const bool bPts = nHeaderLen >= 5 && (LooksLikeStamp(pHead + 9, 2) || LooksLikeStamp(pHead + 9, 3));
        pHead[7] = uint8_t((pHead[7] & 0x3F) | (bPts ? 0x80 : 0x00));
        nFields = StampBytes(pHead[7]);
        bChanged = true;
    }
    const int32_t nFlags = pHead[7] >> 6;
    if (nFields >= 0 && nFields <= nHeaderLen && nHeaderLen - nFields != 5 && nHeaderLen - nFields != 10) {
        // What the stamps leave of the declared length must be stuffing.
        int32_t nStuffing = 0;
        while (nFields + nStuffing < nRoom && nFields + nStuffing < nHeaderLen &&
               pHead[9 + nFields + nStuffing] == 0xFF)
            ++nStuffing;
        // One byte short of stuffing is as likely a stuffing byte's flip
        // as the length's: only more is judged.
        if (nFields + nStuffing + 1 < nHeaderLen) {
            pHead[8] = uint8_t(nFields + nStuffing);
            bChanged = true;
        }
    }
    if (PACKET_HEAD_SIZE + 3 + pHead[8] > nSize)
        return bChanged;
    if (nFlags == 2 && pHead[8] >= 5) {
        bChanged |= MendStamp(pHead + 9, 2);
    } else if (nFlags == 3 && pHead[8] >= 10) {
        bChanged |= MendStamp(pHead + 9, 3);
        bChanged |= MendStamp(pHead + 14, 1);
    }
    return bChanged;
}

// The ids a DVD-Video title's packs carry: system header, private
// streams, padding, MPEG audio 0xC0 to 0xC7, and its one video stream.
static const uint8_t kDvdIds[] = {0xBB, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xE0};

static bool IsDvdId(uint8_t nId)
{
    for (uint8_t c : kDvdIds)
        if (c == nId)
            return true;
    return false;
}

void StreamIds::Clear()
{
    for (bool &b : m_abSeen)
        b = false;
    m_bAny = false;
}

void StreamIds::Record(const uint8_t *p)
{
    for (int32_t pos = PACK_HEADER_SIZE + (p[13] & 7); pos + PACKET_HEAD_SIZE <= PACK_SIZE;
         pos += PACKET_HEAD_SIZE + PacketLength(p + pos)) {
        if (IsDvdId(p[pos + 3])) {
            m_abSeen[p[pos + 3]] = true;
            m_bAny = true;
        }
    }
}

// The one id a DVD-Video title's packs carry (of those seen so far, once
// any are) a bit away from nId, else 0: 0xF0 is a bit from video 0xE0 and
// from audio 0xD0 both, but a DVD has no 0xD0; 0xE1 is a bit from 0xE0
// and from audio 0xC1, which a title may have; 0xBC (a stream map) is as
// near to 0xBD as to 0xBE, and is left alone.
uint8_t StreamIds::Near(uint8_t nId) const
{
    uint8_t nFound = 0;
    int nCount = 0;
    for (uint8_t c : kDvdIds) {
        if ((!m_bAny || m_abSeen[c]) && BitDistance(nId, c) == 1) {
            nFound = c;
            ++nCount;
        }
    }
    return nCount == 1 ? nFound : 0;
}

bool MendPacketHeads(uint8_t *p, const StreamIds &seen)
{
    bool bChanged = false;
    int32_t pos = PACK_HEADER_SIZE + (p[13] & 7);
    while (pos + PACKET_HEAD_SIZE <= PACK_SIZE) {
        uint8_t *pHead = p + pos;
        const int32_t nSize = PACKET_HEAD_SIZE + PacketLength(pHead);
        if (!IsDvdId(pHead[3])) {
            const uint8_t nId = seen.Near(pHead[3]);
            if (nId != 0) {
                pHead[3] = nId;
                bChanged = true;
            }
        }
        if (IsKnownStreamId(pHead[3]))
            bChanged |= MendPesHeader(pHead, nSize);
        pos += nSize;
    }
    return bChanged;
}

} // namespace pellicor

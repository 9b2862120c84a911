// SPDX-License-Identifier: Zlib
#include "PacketChain.h"

#include <cstring>

#include "PackPadding.h"
#include "PacketHead.h"

namespace pellicor {

// A run is looked for by its difference from the fill only when no more
// than this part of the bytes kept is unlike the fill.
static const int32_t kFillOutliersPerTen = 1;

static int32_t FirstPacket(const uint8_t *b)
{
    return PACK_HEADER_SIZE + (b[13] & 7);
}

bool StartsLikePack(const uint8_t *b, int32_t nLen)
{
    return nLen >= PACK_HEADER_SIZE + PACKET_HEAD_SIZE && IsPackStartCodeAt(b, 0) && (b[4] & 0xC0) == 0x40 &&
           FirstPacket(b) + PACKET_HEAD_SIZE <= nLen;
}

// A packet ends where another's head begins, or where the stretch ends.
static bool EndsWhole(const uint8_t *b, int32_t nEnd, int32_t nLen, bool bEndIsBoundary)
{
    if (nEnd == nLen)
        return bEndIsBoundary;
    return nEnd + PACKET_HEAD_SIZE <= nLen && IsPacketHeadAt(b + nEnd);
}

// Whether the first nKeep bytes of the packet at pHead, the rest of it
// lost, are worth keeping as a packet of their own: an MPEG-2 PES header
// whole and payload after it, of video or audio, whose decoders resync on
// their next start code. A subpicture or navigation packet cut short would
// be misread whole, so is not kept.
static bool KeepsCutPacket(const uint8_t *pHead, int32_t nKeep)
{
    const uint8_t nId = pHead[3];
    if (!(nId == 0xBD || (nId >= 0xC0 && nId <= 0xEF)) || nKeep < PACKET_HEAD_SIZE + 3 || (pHead[6] & 0xC0) != 0x80)
        return false;
    const int32_t nPayload = PACKET_HEAD_SIZE + 3 + pHead[8];
    if (nId == 0xBD)
        return nPayload + 1 < nKeep && !(pHead[nPayload] >= 0x20 && pHead[nPayload] <= 0x3F);
    return nPayload < nKeep;
}

// Where in [nFrom, nTo) the nRun bytes that do not belong begin. A packet of
// fill (padding is 0xFF, a navigation packet mostly zeros) shows them as the
// stretch richest in other bytes; any other payload does not tell, and the
// run is taken to end at the next head.
static int32_t LocateRun(const uint8_t *b, int32_t nFrom, int32_t nTo, int32_t nRun)
{
    const int32_t nKept = nTo - nFrom - nRun;
    static const uint8_t kFills[] = {0x00, 0xFF};
    for (uint8_t nFill : kFills) {
        int32_t nTotal = 0, nWindow = 0;
        for (int32_t i = nFrom; i < nTo; ++i)
            nTotal += b[i] != nFill;
        for (int32_t i = nFrom; i < nFrom + nRun; ++i)
            nWindow += b[i] != nFill;
        int32_t nBest = nWindow, nBestAt = nFrom;
        for (int32_t x = nFrom + 1; x + nRun <= nTo; ++x) {
            nWindow += (b[x + nRun - 1] != nFill) - (b[x - 1] != nFill);
            if (nWindow > nBest) {
                nBest = nWindow;
                nBestAt = x;
            }
        }
        if (nBest > 0 && (nTotal - nBest) * 10 <= nKept * kFillOutliersPerTen)
            return nBestAt;
    }
    return nTo - nRun;
}

// Inserted bytes that broke a structure rather than a payload: the pack
// header, or the head of the packet at which the chain stops being whole.
// They lie between where the chain is last whole and the end of the
// longest head that could follow there; each place in that span is tried,
// and the first whose removal leaves a well-formed pack is taken (a place
// a few bytes off the true one leaves as few bytes wrong).
static bool TakeOutOfHeads(const uint8_t *b, int32_t nLen, uint8_t *pOut, PackSalvage *pResult)
{
    const int32_t nDelta = nLen - PACK_SIZE;
    // Before a whole packet, the bytes may as well lie in the pack header
    // (whose stuffing length then tells nothing) as in the first head.
    int32_t nFrom = 0, nHead = PACK_HEADER_SIZE + 7;
    if (StartsLikePack(b, nLen)) {
        int32_t pos = nHead = FirstPacket(b);
        while (pos + PACKET_HEAD_SIZE <= nLen && IsPacketHeadAt(b + pos)) {
            const int32_t nEnd = pos + PACKET_HEAD_SIZE + PacketLength(b + pos);
            if (!EndsWhole(b, nEnd, nLen, true))
                break;
            nFrom = nHead = pos = nEnd;
        }
    }
    // A packet is whole when the next head follows it: the one the chain
    // stops at may be intact and the head after it broken. Up to the end
    // of that head, with the longest PES header.
    if (nHead + PACKET_HEAD_SIZE <= nLen && IsPacketHeadAt(b + nHead))
        nHead += PACKET_HEAD_SIZE + PacketLength(b + nHead);
    const int32_t nTo = nHead + PACKET_HEAD_SIZE + 3 + 255;
    for (int32_t x = nFrom; x <= nTo && x <= PACK_SIZE; ++x) {
        std::memcpy(pOut, b, size_t(x));
        std::memcpy(pOut + x, b + x + nDelta, size_t(PACK_SIZE - x));
        if (IsValidPack(pOut)) {
            *pResult = PackSalvage{nLen, PACK_SIZE, x, nDelta};
            return true;
        }
    }
    return false;
}

// SalvageChangedSlot where the chain walks whole from the pack header.
static bool TakeOutOfChain(const uint8_t *b, int32_t nLen, uint8_t *pOut, PackSalvage *pResult)
{
    const int32_t nDelta = nLen - PACK_SIZE;
    if (nDelta == 0 || !StartsLikePack(b, nLen))
        return false;
    const int32_t nFirst = FirstPacket(b);
    std::memcpy(pOut, b, size_t(nFirst));
    PackSalvage r = {nLen, 0, 0, 0};
    bool bChanged = false;
    int32_t pos = nFirst, o = nFirst;
    while (pos < nLen) {
        if (pos + PACKET_HEAD_SIZE > nLen || !IsPacketHeadAt(b + pos))
            return false;
        const int32_t nEnd = pos + PACKET_HEAD_SIZE + PacketLength(b + pos);
        if (EndsWhole(b, nEnd, nLen, true)) {
            if (o + nEnd - pos > PACK_SIZE)
                return false;
            std::memcpy(pOut + o, b + pos, size_t(nEnd - pos));
            o += nEnd - pos;
            pos = nEnd;
            continue;
        }
        // The chain breaks here: it must pick up again nDelta bytes on.
        const int32_t nNext = nEnd + nDelta;
        if (bChanged || nNext < pos + PACKET_HEAD_SIZE || !EndsWhole(b, nNext, nLen, true))
            return false;
        bChanged = true;
        if (nDelta > 0) {
            const int32_t x = LocateRun(b, pos + PACKET_HEAD_SIZE, nNext, nDelta);
            std::memcpy(pOut + o, b + pos, size_t(x - pos));
            o += x - pos;
            std::memcpy(pOut + o, b + x + nDelta, size_t(nNext - x - nDelta));
            o += nNext - x - nDelta;
            r.nDropAt = x;
            r.nDropLen = nDelta;
        } else if (KeepsCutPacket(b + pos, nNext - pos)) {
            // Where in the packet its bytes went is not known: what is left
            // of it is kept, its length made to match, and the decoder
            // picks up again at the next start code in it, as it would
            // after any damage, rather than losing all of it.
            std::memcpy(pOut + o, b + pos, size_t(nNext - pos));
            WritePacketLength(pOut + o, uint32_t(nNext - pos - PACKET_HEAD_SIZE));
            o += nNext - pos;
        } else {
            r.nDropAt = pos;
            r.nDropLen = nNext - pos;
        }
        pos = nNext;
    }
    if (!bChanged || o == nFirst || !FinishPack(pOut, o))
        return false;
    r.nCarried = o;
    *pResult = r;
    return IsValidPack(pOut);
}

bool SalvageChangedSlot(const uint8_t *b, int32_t nLen, uint8_t *pOut, PackSalvage *pResult)
{
    return TakeOutOfChain(b, nLen, pOut, pResult) ||
           (nLen > PACK_SIZE && nLen < 2 * PACK_SIZE && TakeOutOfHeads(b, nLen, pOut, pResult));
}

bool SalvageWholePackets(const uint8_t *b, int32_t nLen, bool bEndIsBoundary, uint8_t *pOut, PackSalvage *pResult)
{
    if (!StartsLikePack(b, nLen))
        return false;
    const int32_t nFirst = FirstPacket(b);
    int32_t nKept = nFirst, nBefore = nFirst;
    bool bCut = false;
    for (int32_t pos = nFirst; pos + PACKET_HEAD_SIZE <= nLen && IsPacketHeadAt(b + pos);) {
        const int32_t nEnd = pos + PACKET_HEAD_SIZE + PacketLength(b + pos);
        if (nEnd > nLen && nEnd <= PACK_SIZE && bEndIsBoundary && KeepsCutPacket(b + pos, nLen - pos)) {
            // The last packet, cut off where the pack ends: its first part.
            nBefore = nKept;
            nKept = nLen;
            bCut = true;
            break;
        }
        if (nEnd > nLen || nEnd > PACK_SIZE || !(nEnd == PACK_SIZE || EndsWhole(b, nEnd, nLen, bEndIsBoundary)))
            break;
        nBefore = nKept;
        nKept = pos = nEnd;
    }
    if (nKept == nFirst)
        return false;
    std::memcpy(pOut, b, size_t(nKept));
    if (bCut)
        WritePacketLength(pOut + nBefore, uint32_t(nKept - nBefore - PACKET_HEAD_SIZE));
    if (!FinishPack(pOut, nKept)) {
        // Without its last packet the pack has room for a padding packet.
        if (nBefore == nFirst)
            return false;
        nKept = nBefore;
        FinishPack(pOut, nKept);
    }
    *pResult = PackSalvage{nKept, nKept, 0, 0};
    return IsValidPack(pOut);
}

} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// Salvage of a pack whose length the damage changed: the packets that are
// still whole, found by walking the packet chain from the pack header.
#ifndef PELLICOR_REPAIR_SALVAGE_PACKETCHAIN_H
#define PELLICOR_REPAIR_SALVAGE_PACKETCHAIN_H

#include <cstdint>

#include "PackSalvage.h"

namespace pellicor {

// True when b (nLen bytes) begins with a pack start code, the MPEG-2 '01'
// and room for a first packet head.
bool StartsLikePack(const uint8_t *b, int32_t nLen);

// b holds nLen bytes (not 2048) that were one pack before bytes were
// inserted into it (nLen > 2048) or deleted from it (nLen < 2048), in one
// place. Where the packet chain breaks and picks up again nLen - 2048 bytes
// later (or ends exactly at nLen), the change lies in the packet before:
// inserted bytes are taken out of it, found as the stretch unlike the fill
// of a padding or navigation packet, else taken to be the last ones before
// the next head; a packet that lost bytes keeps what is left of it when it
// is video or audio (its length made to match: the decoder resyncs at its
// next start code), else is left out; the pack is padded. Inserted bytes
// that broke the pack header or a packet's head instead are taken out
// where that leaves a well-formed pack.
// Writes the 2048-byte pack to pOut; false when the chain does not bear
// this out or nothing but the header would be left.
bool SalvageChangedSlot(const uint8_t *b, int32_t nLen, uint8_t *pOut, PackSalvage *pResult);

// b holds the first nLen bytes of a pack whose end was lost (cut off, torn
// by damage, or overlaid by the next pack). Keeps the packets from the
// header on that are whole: each followed by the head of another, or
// ending exactly at nLen when bEndIsBoundary (the next pack starts there,
// or the source ends); then, when bEndIsBoundary, the first part of a last
// video or audio packet that runs past nLen. Writes them, padded, to pOut;
// false when nothing is kept.
bool SalvageWholePackets(const uint8_t *b, int32_t nLen, bool bEndIsBoundary, uint8_t *pOut, PackSalvage *pResult);

} // namespace pellicor

#endif

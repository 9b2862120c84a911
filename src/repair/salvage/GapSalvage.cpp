// SPDX-License-Identifier: Zlib
#include "GapSalvage.h"

#include "../../api/PellicorTypes.h"
#include "../PackLayout.h"
#include "../Restamp.h"
#include "PacketChain.h"
#include "SlotRebuild.h"

namespace pellicor {

// Inserted runs are looked for up to this length.
static const int32_t kMaxInsertion = 4 * PACK_SIZE;
// A pack cut down below a header and one packet head is not looked for.
static const int32_t kMinShortSlot = PACK_HEADER_SIZE + PACKET_HEAD_SIZE;

static int32_t TimingRate(const GapNeighbour &n)
{
    return n.bKnown && IsDvdMuxRate(n.nRate) ? n.nRate : 0;
}

// What the packs around the slot at x say of its SCR and mux rate.
static SlotClock ClockAt(const GapNeighbour &prev, const GapNeighbour &next, int64_t x)
{
    const int32_t nRate = TimingRate(prev) ? TimingRate(prev) : TimingRate(next);
    const int64_t llDuration = PackDuration(nRate ? nRate : DEFAULT_MUX_RATE);
    SlotClock c = {0, CLOCK_MASK, 0, nRate};
    const bool bBoth =
        prev.bKnown && next.bKnown && next.llPos > prev.llPos && !IsDiscontinuity(prev.llScr, next.llScr);
    if (bBoth) {
        // Evenly between the two.
        c.llLow = prev.llScr;
        c.llHigh = next.llScr;
        c.llFallback = prev.llScr + (next.llScr - prev.llScr) * (x - prev.llPos) / (next.llPos - prev.llPos);
    } else if (prev.bKnown) {
        c.llLow = prev.llScr;
        c.llHigh = prev.llScr + SCR_JUMP_LIMIT;
        c.llFallback = prev.llScr + llDuration * ((x - prev.llPos) / PACK_SIZE);
    } else if (next.bKnown) {
        c.llLow = next.llScr > SCR_JUMP_LIMIT ? next.llScr - SCR_JUMP_LIMIT : 0;
        c.llHigh = next.llScr;
        const int64_t llBack = llDuration * ((next.llPos - x) / PACK_SIZE);
        c.llFallback = next.llScr > llBack ? next.llScr - llBack : 0;
    }
    return c;
}

// The kind of pack salvaged at x, made in pScratch, or 0.
static int32_t SalvageAt(const uint8_t *b, int64_t x, int32_t nAvail, const GapContext &ctx, const GapNeighbour &prev,
                         uint8_t *pScratch, PackSalvage *pResult)
{
    const bool bOnPrevGrid = (x - ctx.llStart) % PACK_SIZE == 0;
    const bool bAtEnd = ctx.bEndIsEof || (ctx.next.bKnown && x + nAvail == ctx.next.llPos);
    const int32_t nHead = nAvail < PACK_SIZE ? nAvail : PACK_SIZE;
    if (!ctx.next.bKnown || (ctx.next.llPos - x) % PACK_SIZE == 0) {
        // On the grid: a damaged pack, or the end of one cut off.
        if ((ctx.next.bKnown || bOnPrevGrid) && nAvail >= PACK_SIZE &&
            RebuildSlot(b, ClockAt(prev, ctx.next, x), pScratch, pResult))
            return PELLICOR_EXT_SALVAGE_REBUILT;
        if (!ctx.next.bKnown && (nAvail < PACK_SIZE || !bOnPrevGrid) &&
            SalvageWholePackets(b, nHead, bAtEnd && nAvail <= PACK_SIZE, pScratch, pResult))
            return PELLICOR_EXT_SALVAGE_PADDED;
        return 0;
    }
    // Off the next pack's grid by k bytes: inserted (k, or k and whole packs
    // more) or deleted (2048 - k) in one pack; else a pack torn or cut, whose
    // whole packets are kept rather than filled up with what follows; last,
    // a damaged pack on the grid of the packs before.
    const int32_t k = int32_t((ctx.next.llPos - x) % PACK_SIZE);
    for (int32_t nSlot = PACK_SIZE + k; nSlot <= nAvail && nSlot <= PACK_SIZE + kMaxInsertion; nSlot += PACK_SIZE)
        if (SalvageChangedSlot(b, nSlot, pScratch, pResult))
            return PELLICOR_EXT_SALVAGE_RUN_REMOVED;
    if (k >= kMinShortSlot && k <= nAvail && SalvageChangedSlot(b, k, pScratch, pResult))
        return PELLICOR_EXT_SALVAGE_PADDED;
    if (SalvageWholePackets(b, nHead, bAtEnd && nAvail <= PACK_SIZE, pScratch, pResult))
        return PELLICOR_EXT_SALVAGE_PADDED;
    if (bOnPrevGrid && nAvail >= PACK_SIZE && RebuildSlot(b, ClockAt(prev, ctx.next, x), pScratch, pResult))
        return PELLICOR_EXT_SALVAGE_REBUILT;
    return 0;
}

// The next offset after x worth a look: the next slot on either grid, or
// the next pack start code.
static int64_t NextCandidate(const uint8_t *pBytes, int64_t llFrom, int32_t nLen, const GapContext &ctx, int64_t x)
{
    int64_t llBest = x + PACK_SIZE - (x - ctx.llStart) % PACK_SIZE;
    if (ctx.next.bKnown) {
        const int64_t k = (ctx.next.llPos - x) % PACK_SIZE;
        const int64_t llOnNext = x + (k ? k : int64_t(PACK_SIZE));
        if (llOnNext < llBest)
            llBest = llOnNext;
    }
    const int32_t i = int32_t(x - llFrom) + 1, nTo = nLen - 3;
    if (i < nTo) {
        const int32_t c = FindPackStartCode(pBytes, i, nTo);
        if (c < nTo && llFrom + c < llBest)
            llBest = llFrom + c;
    }
    return llBest;
}

bool SalvageGap(const uint8_t *pBytes, int64_t llFrom, int32_t nLen, const GapContext &context, uint8_t *pScratch,
                GapSink &sink)
{
    GapNeighbour prev = context.prev;
    const int64_t llEnd = llFrom + nLen;
    int64_t x = llFrom;
    while (x < llEnd) {
        const uint8_t *b = pBytes + (x - llFrom);
        PackSalvage r;
        const int32_t nKind = SalvageAt(b, x, int32_t(llEnd - x), context, prev, pScratch, &r);
        if (nKind == 0) {
            x = NextCandidate(pBytes, llFrom, nLen, context, x);
            continue;
        }
        // Read before the sink re-stamps it.
        const GapNeighbour made = {true, x, ReadScr(pScratch), ReadMuxRate(pScratch)};
        if (!sink.Take(SalvagedPack{pScratch, x, r, nKind}))
            return false;
        prev = made;
        x += r.nConsumed;
    }
    return true;
}

} // namespace pellicor

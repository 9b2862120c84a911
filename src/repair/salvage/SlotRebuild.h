/* SPDX-License-Identifier: Zlib */
// The 2048-byte lattice: a slot that lies exactly on the grid of the good
// packs around it and fails the pack rule, yet is still shaped like a pack,
// is a pack with a few bytes or bits damaged. It is rebuilt rather than
// dropped.
#ifndef PELLICOR_REPAIR_SALVAGE_SLOTREBUILD_H
#define PELLICOR_REPAIR_SALVAGE_SLOTREBUILD_H

#include <cstdint>

#include "PackSalvage.h"

namespace pellicor {

// What the packs around a slot say of its header: the range its own SCR
// must lie in to be believed (inclusive), the SCR it gets otherwise, and
// the mux rate of its neighbours (0: keep its own).
struct SlotClock {
    int64_t llLow;
    int64_t llHigh;
    int64_t llFallback;
    int32_t nRate;
};

// The pack header's stuffing length that puts a packet head (within a few
// bit errors) right after it, when the 2048 bytes at pSlot begin with a
// pack start code and that head, in all within a few bit errors: else -1.
// Zeroed and random slots never pass.
int32_t SlotShapedLikePack(const uint8_t *pSlot);

// Rebuilds the slot into pOut: the start code, the '01' and every marker
// bit of the pack header restored, the SCR and mux rate taken from clock
// where the slot's own disagree, each packet head's 00 00 01 and stream id
// mended, each length that does not reach the next head re-derived from the
// next head found (or, past the end of the slot, the end), each PES header
// mended (PesHeaderMend.h), and what is left after the last packet
// padded. False
// when the slot is not shaped like a pack or the result would not pass the
// pack rule.
bool RebuildSlot(const uint8_t *pSlot, const SlotClock &clock, uint8_t *pOut, PackSalvage *pResult);

} // namespace pellicor

#endif

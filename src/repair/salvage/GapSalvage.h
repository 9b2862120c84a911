/* SPDX-License-Identifier: Zlib */
// Salvage of one stretch of damage: the bytes between the last pack kept
// and the next well-formed pack (or the end of the source), which the plain
// copy passes over whole. Each pack made from them goes to a sink as soon
// as it is made.
#ifndef PELLICOR_REPAIR_SALVAGE_GAPSALVAGE_H
#define PELLICOR_REPAIR_SALVAGE_GAPSALVAGE_H

#include <cstdint>

#include "PackSalvage.h"

namespace pellicor {

// A pack on either side of the stretch.
struct GapNeighbour {
    bool bKnown;
    int64_t llPos; // source offset of its first byte
    int64_t llScr; // its SCR as the source has it
    int32_t nRate; // its mux rate
};

struct GapContext {
    int64_t llStart; // where the stretch begins: the grid of the packs before it
    GapNeighbour prev;
    GapNeighbour next; // the pack that ends the stretch, whose grid counts most
    bool bEndIsEof;    // the bytes given run to the end of the source
};

struct SalvagedPack {
    uint8_t *pPack; // 2048 bytes, well-formed; the sink may change them
    int64_t llFrom; // source offset of the bytes it was made from
    PackSalvage salvage;
    int32_t nKind; // PELLICOR_EXT_SALVAGE_*
};

class GapSink {
public:
    // False when the copy cannot go on (the target failed).
    virtual bool Take(const SalvagedPack &pack) = 0;

protected:
    ~GapSink() {}
};

// Salvages the nLen source bytes at pBytes, from source offset llFrom (a
// part of the stretch, or all of it), into packs built in pScratch, in
// source order:
// - on the grid of the next pack (or, before the end of the source, of the
//   last one), a slot shaped like a pack is rebuilt (SlotRebuild.h), and
//   the whole packets of a last pack cut short are kept;
// - off that grid, the stretch is one pack longer or shorter than the grid
//   allows: the pack with bytes inserted or deleted is looked for
//   (PacketChain.h), else the whole packets of a torn pack are kept;
// - zeros, garbage and what cannot be salvaged are passed over.
// False when the sink refused a pack.
bool SalvageGap(const uint8_t *pBytes, int64_t llFrom, int32_t nLen, const GapContext &context, uint8_t *pScratch,
                GapSink &sink);

} // namespace pellicor

#endif

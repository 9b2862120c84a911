// SPDX-License-Identifier: Zlib
#include "../VOBFileRepair.h"

namespace pellicor {

// Source bytes kept in view from a pack on when it may start a new clock.
static const int32_t kLookahead = JOIN_LOOKAHEAD_PACKS * PACK_SIZE;

// The copy of Write, with salvage between the reader and the writer: every
// valid pack as the plain copy finds it, in source order, and between them
// what salvage makes of the damage; each pack's clock settled by the guard
// before it is written.
void CVOBFileRepair::WriteSalvaged(int64_t llFirstCell)
{
    m_salvage.Begin(*m_pSink);
    // The search leaves the source moved back to the cell, the window's
    // bytes no longer at their offsets: opening it afresh empties it.
    m_run.OpenWindow(llFirstCell);
    bool bGoOn = m_salvage.SalvageLead(llFirstCell);
    if (bGoOn)
        m_run.OpenWindow(llFirstCell);
    while (bGoOn) {
        int64_t llPos;
        uint8_t *p = NextPackToCopy(&llPos);
        if (!p)
            break;
        // The stretch before the first cell was the lead's.
        const int64_t llKeptEnd = m_salvage.KeptEnd();
        if (llPos > llFirstCell && llKeptEnd >= 0 && llPos > llKeptEnd &&
            !m_salvage.SalvageStretch(llKeptEnd, llPos, p))
            break;
        // This pack and the next in view, or the packs a new clock is
        // aligned by.
        p = m_salvage.See(llPos, 2 * PACK_SIZE);
        if (p && m_salvage.MayJump(p))
            p = m_salvage.See(llPos, kLookahead);
        bGoOn = p && m_salvage.SalvageSourcePack(p, llPos);
    }
    if (!HasFailed() && m_salvage.KeptEnd() >= 0)
        m_salvage.SalvageStretch(m_salvage.KeptEnd(), -1, nullptr);
}

} // namespace pellicor

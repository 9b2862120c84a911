// SPDX-License-Identifier: Zlib
#include "NavPack.h"
#include "Restamp.h"
#include "VOBFileRepair.h"

namespace pellicor {

void CVOBFileRepair::Write()
{
    const int64_t llFirstCell = m_run.m_stats.m_llFirstCellPos.load();
    m_pSink = &m_target;
    m_pSink->Begin(llFirstCell);
    if (m_run.m_settings.bSalvage)
        WriteSalvaged(llFirstCell);
    else
        WritePlain(llFirstCell);
    m_pSink->End();
    m_pSink = nullptr;
    Notify(REPAIR_EVENT_DONE, m_nRangeHigh.load(std::memory_order_relaxed));
}

// Copies every valid pack from the first good cell to the end of the source
// into the target, in source order, re-stamping SCR, PTS and DTS with a
// running offset wherever the source's clock jumps back or more than one
// second ahead, so that the target's clock runs on continuously.
void CVOBFileRepair::WritePlain(int64_t llFirstCell)
{
    const bool bPlaced = m_run.OpenWindow(llFirstCell);
    if (!bPlaced)
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);

    PackSink &sink = *m_pSink;
    ClockTrail &trail = m_run.m_trail;
    std::atomic<int64_t> &llCopyEnd = m_run.m_stats.m_llCopyEnd;
    int64_t llPrevScr = 0;
    int32_t nPrevRate = 0;
    int64_t llOffset = 0;
    int64_t llExpectedPos = llFirstCell;
    // Kept, the clock starts at the first pack's own SCR: that pack then
    // follows itself and is never a jump.
    bool bFirstPack = m_run.m_settings.bKeepClock;
    const bool bKeepVobClocks = m_run.m_settings.bKeepVobClocks;
    int32_t nLastVob = -1; // of the last NAV pack; -1 before one

    for (;;) {
        int64_t llPackPos = 0;
        uint8_t *p = bPlaced ? NextPackToCopy(&llPackPos) : nullptr;
        if (!p)
            break;

        const int64_t llScr = ReadScr(p);
        const int32_t nRate = ReadMuxRate(p);
        if (bFirstPack) {
            llPrevScr = llScr;
            nPrevRate = nRate;
            bFirstPack = false;
        }
        NavCell nav;
        const bool bNav = bKeepVobClocks && ReadNavCell(p, &nav);
        const bool bVobStart = bNav && nLastVob >= 0 && nav.nVob != nLastVob && nav.nCell == 1;
        if (bNav)
            nLastVob = nav.nVob;
        if (bVobStart && IsDiscontinuity(llPrevScr, llScr)) {
            // The disc's own restart: from here the source's clock is kept.
            llOffset = 0;
        } else if (IsDiscontinuity(llPrevScr, llScr)) {
            const int64_t llDuration = PackDuration(DiscontinuityRate(nPrevRate, nRate));
            sink.ReportJump(llPackPos, llPrevScr, llScr);
            llOffset += llPrevScr + llDuration - llScr + 1;
        }
        if (llOffset != 0)
            RestampPack(p, llOffset);

        if (!sink.Append(p, llPackPos))
            break;
        if (llPackPos > llExpectedPos)
            sink.ReportDamage(llExpectedPos, llPackPos - llExpectedPos);
        trail.Kept(p, llScr, nRate);
        llExpectedPos = llPackPos + PACK_SIZE;
        llCopyEnd.store(llExpectedPos, std::memory_order_relaxed);

        llPrevScr = llScr;
        nPrevRate = nRate;
    }
}

bool CVOBFileRepair::FlushBeforeLoad(void *pThis)
{
    PackSink *pSink = static_cast<CVOBFileRepair *>(pThis)->m_pSink;
    return !pSink || pSink->Flush();
}

} // namespace pellicor

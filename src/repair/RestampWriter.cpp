// SPDX-License-Identifier: Zlib
#include "NavPack.h"
#include "Restamp.h"
#include "VOBFileRepair.h"
#include "salvage/ClockGuard.h"

namespace pellicor {

void CVOBFileRepair::Write()
{
    const int64_t llFirstCell = m_run.m_stats.m_llFirstCellPos.load();
    m_pSink = &m_target;
    if (m_run.m_settings.bKeepLayout) {
        m_layout.Chain(m_target);
        m_pSink = &m_layout;
    }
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
    // A kept layout keeps the clock its IFO and navigation times refer to;
    // only a lone SCR that a bit error moved is mended, as salvage does.
    const bool bRestamp = !m_run.m_settings.bKeepLayout;
    bool bHasPrev = false;
    const bool bKeepVobClocks = m_run.m_settings.bKeepVobClocks;
    int32_t nLastVob = -1; // of the last NAV pack; -1 before one
    // Aligned, the guard keeps the offset: the streams' own stamps set it
    // at each jump. A kept layout never re-stamps, so it has none to align.
    const bool bAlign = m_run.m_settings.bAlignStreams && bRestamp;
    m_joinGuard.Reset(false);

    for (;;) {
        int64_t llPackPos = 0;
        uint8_t *p = bPlaced ? NextPackToCopy(&llPackPos) : nullptr;
        if (!p)
            break;

        int64_t llScr = ReadScr(p);
        const int32_t nRate = ReadMuxRate(p);
        const uint8_t *pNext = p + PACK_SIZE;
        int64_t llFixed;
        if (!bRestamp && bHasPrev && pNext + PACK_SIZE <= m_run.m_window.Data() + m_run.m_window.Length() &&
            IsValidPack(pNext) && MendLoneScr(llPrevScr, nPrevRate, llScr, ReadScr(pNext), &llFixed)) {
            WriteScr(p, llFixed);
            llScr = llFixed;
        }
        bHasPrev = true;
        NavCell nav;
        const bool bNav = bKeepVobClocks && ReadNavCell(p, &nav);
        const bool bVobStart = bNav && nLastVob >= 0 && nav.nVob != nLastVob && nav.nCell == 1;
        if (bNav)
            nLastVob = nav.nVob;
        const bool bRestart = bVobStart && IsDiscontinuity(llPrevScr, llScr);
        if (bRestart)
            trail.Restart();
        if (bFirstPack || bRestart) {
            // The clock as the source has it, from here on: the first pack's
            // when it is kept, or the disc's own restart at a new VOB.
            llPrevScr = llScr;
            nPrevRate = bFirstPack ? nRate : nPrevRate;
            llOffset = 0;
            m_joinGuard.Restart(llScr);
            bFirstPack = false;
        }
        if (bAlign) {
            if (m_joinGuard.MayJump(p))
                p = WithLookahead(p, JOIN_LOOKAHEAD_PACKS * PACK_SIZE);
            if (!p)
                break;
            const int32_t nAhead = m_run.m_window.Length() - int32_t(p - m_run.m_window.Data());
            const GuardReport g = m_joinGuard.Keep(p, nullptr, p, nAhead);
            if (g.bDiscontinuity)
                sink.ReportJump(llPackPos, g.llPrevScr, g.llScr);
        } else {
            if (IsDiscontinuity(llPrevScr, llScr)) {
                const int64_t llDuration = PackDuration(DiscontinuityRate(nPrevRate, nRate));
                sink.ReportJump(llPackPos, llPrevScr, llScr);
                if (bRestamp)
                    llOffset += llPrevScr + llDuration - llScr + 1;
            }
            if (llOffset != 0)
                RestampPack(p, llOffset);
        }

        // The damage before a pack is told before it goes: a stage that
        // leaves the pack out tells that as damage after it.
        if (llPackPos > llExpectedPos)
            sink.ReportDamage(llExpectedPos, llPackPos - llExpectedPos);
        if (!sink.Append(p, llPackPos))
            break;
        trail.Kept(p, llScr, nRate);
        llExpectedPos = llPackPos + PACK_SIZE;
        llCopyEnd.store(llExpectedPos, std::memory_order_relaxed);

        llPrevScr = llScr;
        nPrevRate = nRate;
    }
}

uint8_t *CVOBFileRepair::WithLookahead(uint8_t *p, int32_t nLen)
{
    ScanWindow &window = m_run.m_window;
    const int32_t nIndex = int32_t(p - window.Data());
    // A load shorter than the buffer reached the end of the source.
    if (nIndex == 0 || nIndex + nLen <= window.Length() || window.Length() < window.Capacity())
        return p;
    if (!window.RewindTo(nIndex)) {
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
        return nullptr;
    }
    const int32_t n = window.Load();
    if (n < PACK_SIZE) {
        // The bytes were there before: only a failure reads fewer now.
        if (n >= 0)
            SetShortLoadError();
        return nullptr;
    }
    window.SetCursor(PACK_SIZE);
    return window.Data();
}

bool CVOBFileRepair::FlushBeforeLoad(void *pThis)
{
    PackSink *pSink = static_cast<CVOBFileRepair *>(pThis)->m_pSink;
    return !pSink || pSink->Flush();
}

} // namespace pellicor

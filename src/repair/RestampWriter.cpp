// SPDX-License-Identifier: Zlib
#include <cinttypes>

#include "Restamp.h"
#include "VOBFileRepair.h"

namespace pellicor {

// Copies every valid pack from the first good cell to the end of the source
// into the target, in source order, re-stamping SCR, PTS and DTS with a
// running offset wherever the source's clock jumps back or more than one
// second ahead, so that the target's clock runs on continuously.
void CVOBFileRepair::Write()
{
    if (m_settings.bSalvage) {
        WriteSalvaged();
        return;
    }
    const int64_t llFirstCell = m_llFirstCellPos.load();
    const bool bPlaced = m_window.Open(m_pSrcFile, llFirstCell);
    if (!bPlaced)
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
    Diagnostic("first cell pos = %" PRId64 "\n", llFirstCell);
    Diagnostic("write     ----------------    entry\n");

    int64_t llPrevScr = 0;
    int32_t nPrevRate = 0;
    int64_t llOffset = 0;
    int64_t llExpectedPos = llFirstCell;
    m_pRunStart = nullptr;
    m_nRunLen = 0;
    const PellicorExtObserver observer = m_settings.observer;
    // Kept, the clock starts at the first pack's own SCR: that pack then
    // follows itself and is never a jump.
    bool bFirstPack = m_settings.bKeepClock;
    m_trail.Start(observer);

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
        if (IsDiscontinuity(llPrevScr, llScr)) {
            const int64_t llDuration = PackDuration(DiscontinuityRate(nPrevRate, nRate));
            Diagnostic("new cell pos = %" PRId64 ", prev scr = %" PRId64 ", cur scr = %" PRId64 "\n", llPackPos,
                       llPrevScr, llScr);
            llOffset += llPrevScr + llDuration - llScr + 1;
            m_llDiscontinuities.fetch_add(1, std::memory_order_relaxed);
            if (observer.pfnDiscontinuity)
                observer.pfnDiscontinuity(observer.pContext, llPackPos, llPrevScr, llScr);
            m_trail.Mark(PELLICOR_EXT_MARK_JUMP, llPackPos);
        }
        if (llOffset != 0)
            RestampPack(p, llOffset);

        if (!AppendToRun(p))
            break;
        if (llPackPos > llExpectedPos) {
            m_llBytesSkipped.fetch_add(llPackPos - llExpectedPos, std::memory_order_relaxed);
            if (observer.pfnDamage)
                observer.pfnDamage(observer.pContext, llExpectedPos, llPackPos - llExpectedPos);
            m_trail.Mark(PELLICOR_EXT_MARK_DAMAGE, llExpectedPos);
        }
        m_trail.Kept(p, llScr, nRate);
        llExpectedPos = llPackPos + PACK_SIZE;
        m_llCopyEnd.store(llExpectedPos, std::memory_order_relaxed);

        llPrevScr = llScr;
        nPrevRate = nRate;
    }

    FlushRun();
    m_trail.End(m_llCopyEnd.load(std::memory_order_relaxed));
    Diagnostic("write     ----------------    leave\n");
    Notify(REPAIR_EVENT_DONE, m_nRangeHigh.load(std::memory_order_relaxed));
}

bool CVOBFileRepair::FlushBeforeLoad(void *pThis)
{
    return static_cast<CVOBFileRepair *>(pThis)->FlushRun();
}

bool CVOBFileRepair::FlushRun()
{
    if (m_nRunLen == 0)
        return true;
    const uint32_t nLen = m_nRunLen;
    m_nRunLen = 0;
    // A dry run has no target: its packs count as written all the same.
    const uint32_t nDone = m_pDstFile ? m_pDstFile->Write(m_pRunStart, nLen) : nLen;
    // A disc-image member target takes nothing by design; only a real
    // stream's short write is a failure.
    if (nDone != nLen && !m_pDstFile->IsIsoMember()) {
        m_llPacksWritten.fetch_add(nDone / PACK_SIZE, std::memory_order_relaxed);
        SetFileError(PELLICOR_EXT_STAGE_WRITE_TARGET);
        return false;
    }
    m_llPacksWritten.fetch_add(nLen / PACK_SIZE, std::memory_order_relaxed);
    return true;
}

} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "TargetSink.h"

#include <cinttypes>

namespace pellicor {

void TargetSink::Begin(int64_t llFirstCell)
{
    m_run.Diagnostic("first cell pos = %" PRId64 "\n", llFirstCell);
    m_run.Diagnostic("write     ----------------    entry\n");
    m_pRunStart = nullptr;
    m_nRunLen = 0;
    m_run.m_trail.Start(m_run.m_settings.observer);
}

bool TargetSink::Append(const uint8_t *p, int64_t)
{
    const ScanWindow &window = m_run.m_window;
    const bool bInWindow = p >= window.Data() && p < window.Data() + window.Length();
    if (bInWindow && m_nRunLen > 0 && p == m_pRunStart + m_nRunLen) {
        m_nRunLen += PACK_SIZE;
        return true;
    }
    if (!Flush())
        return false;
    m_pRunStart = p;
    m_nRunLen = PACK_SIZE;
    // A pack of a buffer of its own leaves at once: the buffer takes the
    // next one.
    return bInWindow || Flush();
}

bool TargetSink::Flush()
{
    if (m_nRunLen == 0)
        return true;
    const uint32_t nLen = m_nRunLen;
    m_nRunLen = 0;
    FileEx *pDst = m_run.m_pDstFile;
    std::atomic<int64_t> &llWritten = m_run.m_stats.m_llPacksWritten;
    // A dry run has no target: its packs count as written all the same.
    const uint32_t nDone = pDst ? pDst->Write(m_pRunStart, nLen) : nLen;
    // A disc-image member target takes nothing by design; only a real
    // stream's short write is a failure.
    if (nDone != nLen && !pDst->IsIsoMember()) {
        llWritten.fetch_add(nDone / PACK_SIZE, std::memory_order_relaxed);
        m_errors.SetFileError(PELLICOR_EXT_STAGE_WRITE_TARGET);
        return false;
    }
    llWritten.fetch_add(nLen / PACK_SIZE, std::memory_order_relaxed);
    return true;
}

void TargetSink::ReportDamage(int64_t llOffset, int64_t llLength)
{
    const PellicorExtObserver &observer = m_run.m_settings.observer;
    m_run.m_stats.m_llBytesSkipped.fetch_add(llLength, std::memory_order_relaxed);
    if (observer.pfnDamage)
        observer.pfnDamage(observer.pContext, llOffset, llLength);
    m_run.m_trail.Mark(PELLICOR_EXT_MARK_DAMAGE, llOffset);
}

void TargetSink::ReportJump(int64_t llPos, int64_t llPrevScr, int64_t llScr)
{
    const PellicorExtObserver &observer = m_run.m_settings.observer;
    m_run.Diagnostic("new cell pos = %" PRId64 ", prev scr = %" PRId64 ", cur scr = %" PRId64 "\n", llPos, llPrevScr,
                     llScr);
    m_run.m_stats.m_llDiscontinuities.fetch_add(1, std::memory_order_relaxed);
    if (observer.pfnDiscontinuity)
        observer.pfnDiscontinuity(observer.pContext, llPos, llPrevScr, llScr);
    m_run.m_trail.Mark(PELLICOR_EXT_MARK_JUMP, llPos);
}

void TargetSink::End()
{
    Flush();
    m_run.m_trail.End(m_run.m_stats.m_llCopyEnd.load(std::memory_order_relaxed));
    m_run.Diagnostic("write     ----------------    leave\n");
}

} // namespace pellicor

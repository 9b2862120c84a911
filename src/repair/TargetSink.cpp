// SPDX-License-Identifier: Zlib
#include "TargetSink.h"

#include <cinttypes>
#include <new>

namespace pellicor {

void TargetSink::Begin(int64_t llFirstCell)
{
    m_run.Diagnostic("first cell pos = %" PRId64 "\n", llFirstCell);
    m_run.Diagnostic("write     ----------------    entry\n");
    m_pRunStart = nullptr;
    m_nRunLen = 0;
    m_bRunInWindow = false;
    m_llCopyLen = 0;
    m_bCopyProven = false;
    // Salvage mends packs where they lie, rescue reads zeros where the
    // source holds none, and keeping the layout mends lone clocks in place
    // and writes padding of its own: only a plain copy hands packs to the
    // target's copy.
    const RunSettings &settings = m_run.m_settings;
    const bool bCopies = m_run.m_pDstFile && settings.bHasTargetOps && settings.targetOps.pfnCopyFrom &&
                         !settings.bSalvage && !settings.bRescue && !settings.bKeepLayout;
    m_llCopyBefore = bCopies ? INT64_MAX : -1;
    m_run.m_trail.Start(m_run.m_settings.observer);
}

bool TargetSink::Append(const uint8_t *p, int64_t llPos)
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
    m_bRunInWindow = bInWindow;
    m_llRunPos = llPos;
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
    // A dry run has no target: its packs count as written all the same.
    if (!pDst) {
        m_run.m_stats.m_llPacksWritten.fetch_add(nLen / PACK_SIZE, std::memory_order_relaxed);
        return true;
    }
    uint32_t nCopy = 0;
    if (m_bRunInWindow && m_llRunPos < m_llCopyBefore)
        nCopy = uint32_t(m_llCopyBefore - m_llRunPos < nLen ? m_llCopyBefore - m_llRunPos : nLen);
    if (nCopy > 0) {
        // Consecutive stretches of the source become one copy, which the
        // kernel makes much faster than many short ones (one extent shared,
        // where the file system shares). The first is made at once, so that
        // a target that refuses is known while the buffer still holds the
        // packs.
        if (m_llCopyLen > 0 && m_llCopyFrom + m_llCopyLen != m_llRunPos && !FlushCopy())
            return false;
        if (m_llCopyLen == 0)
            m_llCopyFrom = m_llRunPos;
        m_llCopyLen += nCopy;
        if (!m_bCopyProven) {
            if (!FlushCopy())
                return false;
            // Refused: what the copy did not take is written below.
            if (m_llCopyBefore < 0)
                nCopy = uint32_t(m_llCopied);
            m_bCopyProven = m_llCopyBefore >= 0;
        }
    }
    if (nCopy == nLen)
        return true;
    // What leaves from the buffer follows every copy before it.
    return FlushCopy() && WriteOut(m_pRunStart + nCopy, nLen - nCopy);
}

bool TargetSink::WriteOut(const uint8_t *p, uint32_t nLen)
{
    FileEx *pDst = m_run.m_pDstFile;
    std::atomic<int64_t> &llWritten = m_run.m_stats.m_llPacksWritten;
    const uint32_t nDone = pDst->Write(p, nLen);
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

bool TargetSink::FlushCopy()
{
    m_llCopied = 0;
    while (m_llCopyLen > 0) {
        FileEx *pDst = m_run.m_pDstFile;
        const uint32_t nAsk = uint32_t(m_llCopyLen < kMaxCopy ? m_llCopyLen : kMaxCopy);
        const uint32_t nDone = pDst->CopyFrom(m_llCopyFrom, nAsk);
        m_run.m_stats.m_llPacksWritten.fetch_add(nDone / PACK_SIZE, std::memory_order_relaxed);
        m_llCopyFrom += nDone;
        m_llCopyLen -= nDone;
        m_llCopied += nDone;
        if (nDone == nAsk)
            continue;
        if (pDst->HasError()) {
            m_llCopyLen = 0;
            m_errors.SetFileError(PELLICOR_EXT_STAGE_WRITE_TARGET);
            return false;
        }
        // Refused: nothing more goes through the copy.
        m_llCopyBefore = -1;
        if (!m_bCopyProven) {
            m_llCopyLen = 0;
            return true; // the caller writes the rest from its buffer
        }
        // Packs the buffer no longer holds: read again from the source.
        return WriteFromSource();
    }
    return true;
}

bool TargetSink::WriteFromSource()
{
    uint8_t *pScratch = new (std::nothrow) uint8_t[kMaxScratch];
    bool bOk = pScratch != nullptr;
    while (bOk && m_llCopyLen > 0) {
        const uint32_t nAsk = uint32_t(m_llCopyLen < kMaxScratch ? m_llCopyLen : kMaxScratch);
        bOk = m_run.m_pSrcFile->ReadAt(pScratch, nAsk, m_llCopyFrom) == nAsk && WriteOut(pScratch, nAsk);
        m_llCopyFrom += nAsk;
        m_llCopyLen -= nAsk;
    }
    delete[] pScratch;
    if (!bOk && !m_errors.HasFailed())
        m_errors.SetFileError(PELLICOR_EXT_STAGE_WRITE_TARGET);
    m_llCopyLen = 0;
    return bOk;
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
    // From this pack on the copy re-stamps: the target copies no more.
    if (llPos < m_llCopyBefore)
        m_llCopyBefore = llPos;
    if (observer.pfnDiscontinuity)
        observer.pfnDiscontinuity(observer.pContext, llPos, llPrevScr, llScr);
    m_run.m_trail.Mark(PELLICOR_EXT_MARK_JUMP, llPos);
}

void TargetSink::End()
{
    if (Flush())
        FlushCopy();
    m_run.m_trail.End(m_run.m_stats.m_llCopyEnd.load(std::memory_order_relaxed));
    m_run.Diagnostic("write     ----------------    leave\n");
}

} // namespace pellicor

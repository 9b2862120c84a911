// SPDX-License-Identifier: Zlib
#include "SalvageStage.h"

#include "../Restamp.h"
#include "PacketChain.h"

namespace pellicor {

// A stretch of damage longer than twice this is salvaged at its two ends
// only: what lies deep inside a long one is zeros or garbage.
static const int32_t kStretchEnd = 32 * PACK_SIZE;

void SalvageStage::Begin(PackSink &sink)
{
    m_pSink = &sink;
    m_guard.Reset();
    // A kept layout keeps the clock its IFO and navigation times refer to.
    m_guard.SetKeepClock(m_run.m_settings.bKeepLayout);
    m_streamIds.Clear();
    m_resync.Clear();
    m_llKeptEnd = -1;
    m_llKeptPos = 0;
}

uint8_t *SalvageStage::See(int64_t llPos, int32_t nLen)
{
    ScanWindow &window = m_run.m_window;
    const int64_t llBase = window.OffsetOf(0);
    const int32_t nHave = window.Length();
    // A load shorter than the buffer reached the end of the source.
    const bool bToEnd = nHave > 0 && nHave < window.Capacity();
    if (nHave > 0 && llPos >= llBase && llPos <= llBase + nHave && (bToEnd || llPos + nLen <= llBase + nHave))
        return window.Data() + (llPos - llBase);
    m_run.OpenWindow(llPos);
    const int32_t n = window.Load();
    if (n < 0)
        return nullptr;
    if (n < window.Capacity() && m_run.m_pSrcFile->HasError()) {
        m_errors.SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
        return nullptr;
    }
    return window.Data();
}

bool SalvageStage::SalvageLead(int64_t llFirst)
{
    if (llFirst <= 0)
        return true;
    const int64_t llFrom = llFirst > kStretchEnd ? llFirst - kStretchEnd : 0;
    const uint8_t *b = See(llFrom, int32_t(llFirst - llFrom) + PACK_SIZE);
    if (!b)
        return false;
    const uint8_t *pFirst = b + (llFirst - llFrom);
    GapContext ctx = {};
    ctx.llStart = llFrom;
    ctx.next = GapNeighbour{true, llFirst, ReadScr(pFirst), ReadMuxRate(pFirst)};
    return SalvageGap(b, llFrom, int32_t(llFirst - llFrom), ctx, m_aGapPack, *this);
}

bool SalvageStage::SalvageStretch(int64_t llFrom, int64_t llTo, const uint8_t *pNext)
{
    GapContext ctx = {};
    ctx.llStart = llFrom;
    ctx.prev = GapNeighbour{true, m_llKeptPos, m_guard.PrevScr(), m_guard.PrevRate()};
    // Read before a load can overwrite pNext.
    if (pNext)
        ctx.next = GapNeighbour{true, llTo, ReadScr(pNext), ReadMuxRate(pNext)};
    struct Piece {
        int64_t llFrom;
        int64_t llLen;
    } aPieces[2] = {{llFrom, llTo - llFrom}, {0, 0}};
    if (llTo < 0) {
        aPieces[0].llLen = kStretchEnd;
    } else if (llTo - llFrom > 2 * kStretchEnd) {
        // The far end starts on the next pack's grid.
        aPieces[0].llLen = kStretchEnd;
        aPieces[1] = Piece{llTo - kStretchEnd, kStretchEnd};
    }
    for (const Piece &piece : aPieces) {
        if (piece.llLen == 0)
            continue;
        const uint8_t *b = See(piece.llFrom, int32_t(piece.llLen));
        if (!b)
            return false;
        int32_t nLen = int32_t(piece.llLen);
        const int32_t nHave = m_run.m_window.Length() - int32_t(b - m_run.m_window.Data());
        if (nHave < nLen) {
            nLen = nHave;
            ctx.bEndIsEof = true;
        }
        if (!SalvageGap(b, piece.llFrom, nLen, ctx, m_aGapPack, *this))
            return false;
        ctx.prev = GapNeighbour{true, m_llKeptPos, m_guard.PrevScr(), m_guard.PrevRate()};
    }
    return !m_errors.HasFailed();
}

bool SalvageStage::SalvageSourcePack(uint8_t *p, int64_t llPos)
{
    uint8_t *const pBuf = m_run.m_window.Data();
    const int32_t i = int32_t(p - pBuf);
    const int32_t nAvail = m_run.m_window.Length() - i;
    const uint8_t *pNext = nAvail >= 2 * PACK_SIZE && IsValidPack(p + PACK_SIZE) ? p + PACK_SIZE : nullptr;
    if (!pNext && nAvail > PACK_SIZE) {
        // A valid pack that starts inside this one: bytes of this one were
        // lost, or the source was cut and another joined on. What is whole
        // of this one is kept before it.
        const int32_t nTo = nAvail >= 2 * PACK_SIZE ? i + PACK_SIZE : m_run.m_window.Length() - PACK_SIZE + 1;
        for (int32_t c = i + 1; c < nTo; ++c) {
            c = FindPackStartCode(pBuf, c, nTo);
            if (c == nTo)
                break;
            if (!IsValidPack(pBuf + c))
                continue;
            PackSalvage r;
            if (SalvageChangedSlot(p, c - i, m_aCutPack, &r) || SalvageWholePackets(p, c - i, true, m_aCutPack, &r)) {
                if (!Keep(m_aCutPack, llPos, r, PELLICOR_EXT_SALVAGE_SHORTENED, nullptr, m_aCutPack, PACK_SIZE))
                    return false;
            }
            m_run.m_window.SetCursor(c);
            return true;
        }
    }
    // A pack that passes the rule may still carry a bit error that loses
    // its payload to the decoder.
    const int32_t nKind = MendPacketHeads(p, m_streamIds) ? PELLICOR_EXT_SALVAGE_REBUILT : 0;
    m_streamIds.Record(p);
    const PackSalvage whole = {PACK_SIZE, PACK_SIZE, 0, 0};
    if (!Keep(p, llPos, whole, nKind, pNext, p, nAvail))
        return false;
    m_run.m_window.SetCursor(i + PACK_SIZE);
    return true;
}

bool SalvageStage::Take(const SalvagedPack &pack)
{
    // Bytes never read from the medium are made into no pack: they stay
    // damage, told with the stretch they lie in.
    if (m_run.m_bCheckUnread && m_run.m_pSrcFile->IsUnread(pack.llFrom, uint32_t(pack.salvage.nConsumed)))
        return true;
    return Keep(pack.pPack, pack.llFrom, pack.salvage, pack.nKind, nullptr, pack.pPack, PACK_SIZE);
}

bool SalvageStage::Keep(uint8_t *p, int64_t llFrom, const PackSalvage &r, int32_t nKind, const uint8_t *pNext,
                        const uint8_t *pAhead, int32_t nAhead)
{
    if (m_llKeptEnd < 0) {
        m_run.m_stats.m_llFirstCellPos.store(llFrom); // salvage may keep a slot before the first pack
    } else if (llFrom > m_llKeptEnd) {
        m_pSink->ReportDamage(m_llKeptEnd, llFrom - m_llKeptEnd);
        m_resync.MarkGap();
    }
    // The bytes cut to fit torn frames are lost as the damage is, told with
    // the stretch the pack leaves out in source order.
    FrameCut aCuts[GapResync::MAX_CUTS];
    const int32_t nFitted = m_resync.Trim(p, aCuts);
    int32_t nCut = 0;
    bool bDropTold = r.nDropLen == 0;
    for (int32_t i = 0; i < nFitted; ++i) {
        // The pack's bytes after the stretch it leaves out came from past it.
        if (!bDropTold && aCuts[i].nAt >= r.nDropAt) {
            m_pSink->ReportDamage(llFrom + r.nDropAt, r.nDropLen);
            bDropTold = true;
        }
        m_pSink->ReportDamage(llFrom + aCuts[i].nAt + (r.nDropLen > 0 && aCuts[i].nAt >= r.nDropAt ? r.nDropLen : 0),
                              aCuts[i].nLen);
        nCut += aCuts[i].nLen;
    }
    if (!bDropTold)
        m_pSink->ReportDamage(llFrom + r.nDropAt, r.nDropLen);
    if (nFitted > 0)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_FRAME_FITTED, nFitted);
    if (nKind != 0)
        ReportSalvage(nKind == PELLICOR_EXT_SALVAGE_RUN_REMOVED ? llFrom + r.nDropAt : llFrom, nKind);

    const int64_t llSourceScr = ReadScr(p);
    const int32_t nSourceRate = ReadMuxRate(p);
    const GuardReport g = m_guard.Keep(p, pNext, pAhead, nAhead);
    if (g.bRateRestored)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_RATE_RESTORED);
    if (g.bScrCorrected)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_SCR_CORRECTED);
    if (g.nStampsDropped > 0)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_STAMP_DROPPED, g.nStampsDropped);
    if (g.bDiscontinuity)
        m_pSink->ReportJump(llFrom, g.llPrevScr, g.llScr);
    m_run.m_trail.Kept(p, llSourceScr, nSourceRate);
    if (g.bJoinAligned)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_JOIN_ALIGNED);

    const bool bWritten = m_pSink->Append(p, llFrom);
    m_run.m_stats.m_llPaddingBytes.fetch_add(PACK_SIZE - r.nCarried + nCut, std::memory_order_relaxed);
    // What followed this pack's last packets was lost.
    if (nKind == PELLICOR_EXT_SALVAGE_SHORTENED || nKind == PELLICOR_EXT_SALVAGE_PADDED)
        m_resync.MarkGap();
    m_llKeptPos = llFrom;
    m_llKeptEnd = llFrom + r.nConsumed;
    m_run.m_stats.m_llCopyEnd.store(m_llKeptEnd, std::memory_order_relaxed);
    return bWritten;
}

void SalvageStage::ReportSalvage(int64_t llOffset, int32_t nKind, int32_t nCount)
{
    m_run.m_stats.m_allSalvaged[nKind].fetch_add(nCount, std::memory_order_relaxed);
    for (int32_t i = 0; i < nCount && m_run.m_settings.observer.pfnSalvage; ++i)
        m_run.m_settings.observer.pfnSalvage(m_run.m_settings.observer.pContext, llOffset, nKind);
}

} // namespace pellicor

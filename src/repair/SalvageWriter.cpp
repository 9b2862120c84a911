// SPDX-License-Identifier: Zlib
#include <cinttypes>

#include "PacketChain.h"
#include "PesHeaderMend.h"
#include "Restamp.h"
#include "VOBFileRepair.h"

namespace pellicor {

// A stretch of damage longer than twice this is salvaged at its two ends
// only: what lies deep inside a long one is zeros or garbage.
static const int32_t kStretchEnd = 32 * PACK_SIZE;
// Source bytes kept in view from a pack on when it may start a new clock.
static const int32_t kLookahead = JOIN_LOOKAHEAD_PACKS * PACK_SIZE;

// The copy of Write, with salvage between the reader and the writer: every
// valid pack as the plain copy finds it, in source order, and between them
// what salvage makes of the damage; each pack's clock settled by the guard
// before it is written.
void CVOBFileRepair::WriteSalvaged()
{
    const int64_t llFirstCell = m_llFirstCellPos.load();
    Diagnostic("first cell pos = %" PRId64 "\n", llFirstCell);
    Diagnostic("write     ----------------    entry\n");
    m_pRunStart = nullptr;
    m_nRunLen = 0;
    m_guard.Reset();
    m_trail.Start(m_settings.observer);
    m_streamIds.Clear();
    m_resync.Clear();
    m_llKeptEnd = -1;
    m_llKeptPos = 0;

    // The search leaves the source moved back to the cell, the window's
    // bytes no longer at their offsets: opening it afresh empties it.
    m_window.Open(m_pSrcFile, llFirstCell);
    bool bGoOn = SalvageLead(llFirstCell);
    if (bGoOn)
        m_window.Open(m_pSrcFile, llFirstCell);
    while (bGoOn) {
        int64_t llPos;
        uint8_t *p = NextPackToCopy(&llPos);
        if (!p)
            break;
        // The stretch before the first cell was the lead's.
        if (llPos > llFirstCell && m_llKeptEnd >= 0 && llPos > m_llKeptEnd && !SalvageStretch(m_llKeptEnd, llPos, p))
            break;
        // This pack and the next in view, or the packs a new clock is
        // aligned by.
        p = SalvageSee(llPos, 2 * PACK_SIZE);
        if (p && m_guard.MayJump(p))
            p = SalvageSee(llPos, kLookahead);
        bGoOn = p && SalvageSourcePack(p, llPos);
    }
    if (m_nRetCode.load(std::memory_order_relaxed) >= 0 && m_llKeptEnd >= 0)
        SalvageStretch(m_llKeptEnd, -1, nullptr);

    FlushRun();
    m_trail.End(m_llCopyEnd.load(std::memory_order_relaxed));
    Diagnostic("write     ----------------    leave\n");
    Notify(REPAIR_EVENT_DONE, m_nRangeHigh.load(std::memory_order_relaxed));
}

uint8_t *CVOBFileRepair::SalvageSee(int64_t llPos, int32_t nLen)
{
    const int64_t llBase = m_window.OffsetOf(0);
    const int32_t nHave = m_window.Length();
    // A load shorter than the buffer reached the end of the source.
    const bool bToEnd = nHave > 0 && nHave < m_window.Capacity();
    if (nHave > 0 && llPos >= llBase && llPos <= llBase + nHave && (bToEnd || llPos + nLen <= llBase + nHave))
        return m_window.Data() + (llPos - llBase);
    m_window.Open(m_pSrcFile, llPos);
    const int32_t n = m_window.Load();
    if (n < 0)
        return nullptr;
    if (n < m_window.Capacity() && m_pSrcFile->HasError()) {
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
        return nullptr;
    }
    return m_window.Data();
}

// The slots before the first pack, on its grid, rebuilt where they can be.
bool CVOBFileRepair::SalvageLead(int64_t llFirst)
{
    if (llFirst <= 0)
        return true;
    const int64_t llFrom = llFirst > kStretchEnd ? llFirst - kStretchEnd : 0;
    const uint8_t *b = SalvageSee(llFrom, int32_t(llFirst - llFrom) + PACK_SIZE);
    if (!b)
        return false;
    const uint8_t *pFirst = b + (llFirst - llFrom);
    GapContext ctx = {};
    ctx.llStart = llFrom;
    ctx.next = GapNeighbour{true, llFirst, ReadScr(pFirst), ReadMuxRate(pFirst)};
    return SalvageGap(b, llFrom, int32_t(llFirst - llFrom), ctx, m_aGapPack, *this);
}

bool CVOBFileRepair::SalvageStretch(int64_t llFrom, int64_t llTo, const uint8_t *pNext)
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
        const uint8_t *b = SalvageSee(piece.llFrom, int32_t(piece.llLen));
        if (!b)
            return false;
        int32_t nLen = int32_t(piece.llLen);
        const int32_t nHave = m_window.Length() - int32_t(b - m_window.Data());
        if (nHave < nLen) {
            nLen = nHave;
            ctx.bEndIsEof = true;
        }
        if (!SalvageGap(b, piece.llFrom, nLen, ctx, m_aGapPack, *this))
            return false;
        ctx.prev = GapNeighbour{true, m_llKeptPos, m_guard.PrevScr(), m_guard.PrevRate()};
    }
    return m_nRetCode.load(std::memory_order_relaxed) >= 0;
}

bool CVOBFileRepair::SalvageSourcePack(uint8_t *p, int64_t llPos)
{
    uint8_t *const pBuf = m_window.Data();
    const int32_t i = int32_t(p - pBuf);
    const int32_t nAvail = m_window.Length() - i;
    const uint8_t *pNext = nAvail >= 2 * PACK_SIZE && IsValidPack(p + PACK_SIZE) ? p + PACK_SIZE : nullptr;
    if (!pNext && nAvail > PACK_SIZE) {
        // A valid pack that starts inside this one: bytes of this one were
        // lost, or the source was cut and another joined on. What is whole
        // of this one is kept before it.
        const int32_t nTo = nAvail >= 2 * PACK_SIZE ? i + PACK_SIZE : m_window.Length() - PACK_SIZE + 1;
        for (int32_t c = i + 1; c < nTo; ++c) {
            c = FindPackStartCode(pBuf, c, nTo);
            if (c == nTo)
                break;
            if (!IsValidPack(pBuf + c))
                continue;
            PackSalvage r;
            if (SalvageChangedSlot(p, c - i, m_aCutPack, &r) || SalvageWholePackets(p, c - i, true, m_aCutPack, &r)) {
                if (!KeepSalvaged(m_aCutPack, llPos, r, PELLICOR_EXT_SALVAGE_SHORTENED, nullptr, m_aCutPack, PACK_SIZE))
                    return false;
            }
            m_window.SetCursor(c);
            return true;
        }
    }
    // A pack that passes the rule may still carry a bit error that loses
    // its payload to the decoder.
    const int32_t nKind = MendPacketHeads(p, m_streamIds) ? PELLICOR_EXT_SALVAGE_REBUILT : 0;
    m_streamIds.Record(p);
    const PackSalvage whole = {PACK_SIZE, PACK_SIZE, 0, 0};
    if (!KeepSalvaged(p, llPos, whole, nKind, pNext, p, nAvail))
        return false;
    m_window.SetCursor(i + PACK_SIZE);
    return true;
}

bool CVOBFileRepair::Take(const SalvagedPack &pack)
{
    // Bytes never read from the medium are made into no pack: they stay
    // damage, told with the stretch they lie in.
    if (m_bCheckUnread && m_pSrcFile->IsUnread(pack.llFrom, uint32_t(pack.salvage.nConsumed)))
        return true;
    return KeepSalvaged(pack.pPack, pack.llFrom, pack.salvage, pack.nKind, nullptr, pack.pPack, PACK_SIZE);
}

bool CVOBFileRepair::KeepSalvaged(uint8_t *p, int64_t llFrom, const PackSalvage &r, int32_t nKind, const uint8_t *pNext,
                                  const uint8_t *pAhead, int32_t nAhead)
{
    if (m_llKeptEnd < 0) {
        m_llFirstCellPos.store(llFrom); // salvage may keep a slot before the first pack
    } else if (llFrom > m_llKeptEnd) {
        ReportDamage(m_llKeptEnd, llFrom - m_llKeptEnd);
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
            ReportDamage(llFrom + r.nDropAt, r.nDropLen);
            bDropTold = true;
        }
        ReportDamage(llFrom + aCuts[i].nAt + (r.nDropLen > 0 && aCuts[i].nAt >= r.nDropAt ? r.nDropLen : 0),
                     aCuts[i].nLen);
        nCut += aCuts[i].nLen;
    }
    if (!bDropTold)
        ReportDamage(llFrom + r.nDropAt, r.nDropLen);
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
    if (g.bDiscontinuity) {
        Diagnostic("new cell pos = %" PRId64 ", prev scr = %" PRId64 ", cur scr = %" PRId64 "\n", llFrom, g.llPrevScr,
                   g.llScr);
        m_llDiscontinuities.fetch_add(1, std::memory_order_relaxed);
        if (m_settings.observer.pfnDiscontinuity)
            m_settings.observer.pfnDiscontinuity(m_settings.observer.pContext, llFrom, g.llPrevScr, g.llScr);
        m_trail.Mark(PELLICOR_EXT_MARK_JUMP, llFrom);
    }
    m_trail.Kept(p, llSourceScr, nSourceRate);
    if (g.bJoinAligned)
        ReportSalvage(llFrom, PELLICOR_EXT_SALVAGE_JOIN_ALIGNED);

    // A pack of salvage's own is written alone, from its buffer, before
    // that buffer takes the next one.
    const uint8_t *pBuf = m_window.Data();
    bool bWritten;
    if (p >= pBuf && p < pBuf + m_window.Length()) {
        bWritten = AppendToRun(p);
    } else {
        bWritten = FlushRun();
        if (bWritten) {
            m_pRunStart = p;
            m_nRunLen = PACK_SIZE;
            bWritten = FlushRun();
        }
    }
    m_llPaddingBytes.fetch_add(PACK_SIZE - r.nCarried + nCut, std::memory_order_relaxed);
    // What followed this pack's last packets was lost.
    if (nKind == PELLICOR_EXT_SALVAGE_SHORTENED || nKind == PELLICOR_EXT_SALVAGE_PADDED)
        m_resync.MarkGap();
    m_llKeptPos = llFrom;
    m_llKeptEnd = llFrom + r.nConsumed;
    m_llCopyEnd.store(m_llKeptEnd, std::memory_order_relaxed);
    return bWritten;
}

void CVOBFileRepair::ReportDamage(int64_t llOffset, int64_t llLength)
{
    m_llBytesSkipped.fetch_add(llLength, std::memory_order_relaxed);
    if (m_settings.observer.pfnDamage)
        m_settings.observer.pfnDamage(m_settings.observer.pContext, llOffset, llLength);
    m_trail.Mark(PELLICOR_EXT_MARK_DAMAGE, llOffset);
}

void CVOBFileRepair::ReportSalvage(int64_t llOffset, int32_t nKind, int32_t nCount)
{
    m_allSalvaged[nKind].fetch_add(nCount, std::memory_order_relaxed);
    for (int32_t i = 0; i < nCount && m_settings.observer.pfnSalvage; ++i)
        m_settings.observer.pfnSalvage(m_settings.observer.pContext, llOffset, nKind);
}

} // namespace pellicor

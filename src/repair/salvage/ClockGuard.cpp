// SPDX-License-Identifier: Zlib
#include "ClockGuard.h"

#include <climits>
#include <cstring>

#include "../Restamp.h"

namespace pellicor {

// A step between two stamps of one stream longer than this (half a second)
// is a gap, not a frame.
static const int64_t kMaxStep = 45000;

void ClockGuard::Reset(bool bDoubt)
{
    m_bDoubt = bDoubt;
    m_llOffset = 0;
    m_llPrevScr = 0;
    m_llPrevOutScr = 0;
    m_bScrBehind = false;
    m_nPrevRate = 0;
    m_nStreamRate = 0;
    m_bHasPrev = false;
    m_bAnyStamp = false;
    m_bKeepClock = false;
    std::memset(m_abSeen, 0, sizeof m_abSeen);
}

void ClockGuard::Restart(int64_t llScr)
{
    m_llOffset = 0;
    m_llPrevScr = llScr;
    m_llPrevOutScr = llScr;
    m_bScrBehind = false;
    m_bAnyStamp = false;
    std::memset(m_abSeen, 0, sizeof m_abSeen);
}

bool ClockGuard::MayJump(const uint8_t *p) const
{
    return m_bAnyStamp && IsDiscontinuity(m_llPrevScr, ReadScr(p));
}

static bool IsNearScr(int64_t llStamp, int64_t llScr)
{
    const int64_t d = ClockDistance(llScr, llStamp);
    return d >= -STAMP_SCR_LIMIT && d <= STAMP_SCR_LIMIT;
}

int32_t ClockGuard::DropFarStamps(uint8_t *p, int64_t llScr)
{
    int32_t nDropped = 0;
    ForEachPesPacket(p, [&](uint8_t *pHead, uint32_t, int32_t nFlags) {
        if (nFlags == 0)
            return;
        if (!IsNearScr(ReadTimeStamp(pHead + 9), llScr)) {
            // A DTS without its PTS cannot stay.
            DropStamps(pHead, nFlags, true);
            nDropped += nFlags == 3 ? 2 : 1;
        } else if (nFlags == 3 && !IsNearScr(ReadTimeStamp(pHead + 14), llScr)) {
            DropStamps(pHead, nFlags, false);
            ++nDropped;
        }
    });
    return nDropped;
}

void ClockGuard::RecordStamps(uint8_t *p, int64_t llScr)
{
    ForEachPesPacket(p, [&](uint8_t *pHead, uint32_t nLen, int32_t nFlags) {
        if (nFlags == 0)
            return;
        const int32_t k = StreamKey(pHead, nLen);
        const int64_t llStamp = llScr + ClockDistance(llScr, DecodeStamp(pHead, nFlags)) + m_llOffset;
        if (k >= 0xE0 && k <= 0xEF) {
            std::memcpy(m_aaLastVideo[k - 0xE0], pHead, PACKET_HEAD_SIZE + nLen);
            m_anLastVideoLen[k - 0xE0] = nLen;
        } else {
            m_anLaterUnits[k] = LaterUnits(pHead, nLen, k);
        }
        if (!m_abSeen[k]) {
            m_abSeen[k] = true;
            m_allLast[k] = llStamp;
            m_allStep[k] = 1;
        } else if (llStamp > m_allLast[k]) {
            if (llStamp - m_allLast[k] <= kMaxStep)
                m_allStep[k] = llStamp - m_allLast[k];
            m_allLast[k] = llStamp;
        }
        m_bAnyStamp = true;
    });
}

int64_t ClockGuard::StampOffset(const uint8_t *pAhead, int32_t nAhead) const
{
    int64_t llNeed = INT64_MIN;
    bool abStamped[STREAM_KEYS] = {}; // the stream's first stamp was met

    int64_t llPrev = 0;
    for (int32_t i = 0; i < JOIN_LOOKAHEAD_PACKS && (i + 1) * PACK_SIZE <= nAhead; ++i) {
        const uint8_t *q = pAhead + i * PACK_SIZE;
        if (!IsValidPack(q))
            break;
        const int64_t llScr = ReadScr(q);
        if (i > 0 && IsDiscontinuity(llPrev, llScr))
            break;
        llPrev = llScr;
        ForEachPesPacket(q, [&](const uint8_t *pHead, uint32_t nLen, int32_t nFlags) {
            const int32_t k = StreamKey(pHead, nLen);
            if (nFlags == 0 || abStamped[k])
                return;
            const int64_t llStamp = DecodeStamp(pHead, nFlags);
            if (!IsNearScr(llStamp, llScr))
                return;
            abStamped[k] = true;
            if (!m_abSeen[k])
                return;
            const int64_t llFirst = llScr + ClockDistance(llScr, llStamp);
            // The units that began after the last stamp take a step each.
            const int32_t nLater = k >= 0xE0 && k <= 0xEF
                                       ? LaterUnits(m_aaLastVideo[k - 0xE0], m_anLastVideoLen[k - 0xE0], k)
                                       : m_anLaterUnits[k];
            const int64_t llNeeded = m_allLast[k] + m_allStep[k] * (1 + nLater) - llFirst;
            if (llNeeded > llNeed)
                llNeed = llNeeded;
        });
    }
    return llNeed;
}

GuardReport ClockGuard::Keep(uint8_t *p, const uint8_t *pNext, const uint8_t *pAhead, int32_t nAhead)
{
    GuardReport r = {};
    int32_t nRate = ReadMuxRate(p);
    if (IsDvdMuxRate(nRate)) {
        m_nStreamRate = nRate;
    } else if (m_bDoubt) {
        nRate = m_nStreamRate ? m_nStreamRate : DEFAULT_MUX_RATE;
        WriteMuxRate(p, nRate);
        r.bRateRestored = true;
    }

    int64_t llScr = ReadScr(p);
    if (m_bDoubt && m_bHasPrev && pNext) {
        int64_t llFixed;
        if (MendLoneScr(m_llPrevScr, m_nPrevRate, llScr, ReadScr(pNext), &llFixed)) {
            WriteScr(p, llFixed);
            llScr = llFixed;
            r.bScrCorrected = true;
        }
    }

    r.nStampsDropped = m_bDoubt ? DropFarStamps(p, llScr) : 0;

    const bool bJump = IsDiscontinuity(m_llPrevScr, llScr);
    if (bJump && m_bKeepClock) {
        r.bDiscontinuity = true;
        r.llPrevScr = m_llPrevScr;
        r.llScr = llScr;
    } else if (bJump) {
        const int64_t llDuration = PackDuration(DiscontinuityRate(m_nPrevRate, nRate));
        // The offset that makes the SCR go on from the last one written.
        const int64_t llScrOffset = m_llPrevOutScr + llDuration - llScr + 1;
        int64_t llOffset = llScrOffset;
        if (m_bAnyStamp && pAhead) {
            // Each stream goes on from its last frame. The new clip's
            // stamps lead its SCR by the muxer's preload, the old one's
            // trailed off to almost nothing: following the SCR alone would
            // leave a hole of about that preload, so the stamps may go back
            // of it, up to a second; beyond a second ahead the SCR itself
            // would jump.
            const int64_t llMost = llScrOffset + SCR_JUMP_LIMIT - llDuration - 1;
            const int64_t llLeast = llScrOffset - SCR_JUMP_LIMIT;
            const int64_t llNeed = StampOffset(pAhead, nAhead);
            if (llNeed != INT64_MIN)
                llOffset = llNeed < llLeast ? llLeast : llNeed > llMost ? llMost : llNeed;
        }
        r.bDiscontinuity = true;
        r.bJoinAligned = llOffset != llScrOffset;
        r.llPrevScr = m_llPrevScr;
        r.llScr = llScr;
        m_llOffset = llOffset;
        m_bScrBehind = llOffset < llScrOffset;
    }

    RecordStamps(p, llScr);
    if (m_llOffset != 0)
        RestampPack(p, m_llOffset);
    int64_t llOut = llScr + m_llOffset;
    if (m_bScrBehind) {
        // Stamps moved back further than the SCR can go: it runs on at the
        // mux rate, no pack sooner than the one before lets it, until the
        // clip's own clock catches it up.
        const int64_t llEarliest = m_llPrevOutScr + PackDuration(m_nPrevRate ? m_nPrevRate : nRate);
        if (llOut < llEarliest) {
            llOut = llEarliest;
            WriteScr(p, llOut);
        } else {
            m_bScrBehind = false;
        }
    }
    m_llPrevOutScr = llOut;
    m_llPrevScr = llScr;
    m_nPrevRate = nRate;
    m_bHasPrev = true;
    return r;
}

} // namespace pellicor

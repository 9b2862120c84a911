/* SPDX-License-Identifier: Zlib */
// Clock plausibility for salvage: the re-stamping of the plain copy (a
// running offset, moved at every discontinuity), with the clock fields a
// damaged pack may carry doubted first:
// - an SCR out of order with both neighbours while they agree with each
//   other is damage, not a new clock: it is set to follow the one before;
// - a mux rate DVD-Video does not allow is not used for timing: the
//   stream's own rate is, and is written back;
// - a PTS or DTS implausibly far from its pack's SCR is dropped;
// - at a discontinuity each stream's first time stamp after it is made to
//   follow its last one before, not just the SCR: ahead of the SCR as far
//   as the SCR can follow without a jump of its own, behind it (the new
//   clip's preload) with the SCR held back to the mux rate until the
//   clip's own clock catches it up.
#ifndef PELLICOR_REPAIR_SALVAGE_CLOCKGUARD_H
#define PELLICOR_REPAIR_SALVAGE_CLOCKGUARD_H

#include <cstdint>

#include "../PesStamps.h"
#include "../Restamp.h"

namespace pellicor {

// A stamp is believed up to this far from its pack's SCR (1.5 s); DVD
// decoders buffer well under one second.
const int64_t STAMP_SCR_LIMIT = 135000;
// Packs looked at after a discontinuity for each stream's first stamp.
const int32_t JOIN_LOOKAHEAD_PACKS = 32;

// The SCR that a pack between two whose SCRs agree takes when its own is
// out of order with them, which is damage and not a new clock: it follows
// the one before, never past the one after. llNextScr: the next pack's.
// False when the pack's own SCR llScr stands.
//
// The neighbours agree when the one after follows the one before with no
// jump of its own. However far apart within that (a muxer's start leaves
// half a second between two packs), a clock that jumps away for one pack
// and comes back is no clip of its own.
inline bool MendLoneScr(int64_t llPrevScr, int32_t nPrevRate, int64_t llScr, int64_t llNextScr, int64_t *pllFixed)
{
    const bool bAgree = !IsDiscontinuity(llPrevScr, llNextScr);
    if (!bAgree || (!IsDiscontinuity(llPrevScr, llScr) && !IsDiscontinuity(llScr, llNextScr)))
        return false;
    const int64_t llFixed = llPrevScr + PackDuration(nPrevRate);
    *pllFixed = llFixed > llNextScr ? llNextScr : llFixed;
    return true;
}

struct GuardReport {
    bool bRateRestored;
    bool bScrCorrected;
    int32_t nStampsDropped;
    bool bDiscontinuity; // the pack starts a new clock
    bool bJoinAligned;   // whose offset the stamps set
    int64_t llPrevScr;   // of the discontinuity: the SCR before and this one
    int64_t llScr;
};

class ClockGuard {
public:
    ClockGuard() { Reset(); }
    // Also goes back to re-stamping jumps. bDoubt false: the fields of the
    // packs kept are taken as they are (the plain copy's well-formed packs),
    // and only the joins are aligned.
    void Reset(bool bDoubt = true);
    // Kept, a new clock is told but never re-stamped: only the mends of
    // single clock fields apply.
    void SetKeepClock(bool bKeepClock) { m_bKeepClock = bKeepClock; }
    // The pack kept next starts a clock of its own that is kept as it is:
    // no jump before it, no offset from it on, no stream carried over.
    void Restart(int64_t llScr);

    // True when keeping p (before any doubt of its SCR) starts a new clock
    // after stamps were seen: Keep then wants to look ahead.
    bool MayJump(const uint8_t *p) const;

    // Settles the clock of the valid pack p, which is kept next, and
    // re-stamps it. pNext: the well-formed pack after it in the source,
    // when there is one; pAhead: nAhead source bytes from p on (p itself
    // first), where a new clock's first stamps are looked for.
    GuardReport Keep(uint8_t *p, const uint8_t *pNext, const uint8_t *pAhead, int32_t nAhead);

    int64_t Offset() const { return m_llOffset; }
    // The last pack kept: its SCR as settled (before the offset) and rate.
    int64_t PrevScr() const { return m_llPrevScr; }
    int32_t PrevRate() const { return m_nPrevRate; }

private:
    int32_t DropFarStamps(uint8_t *p, int64_t llScr);
    void RecordStamps(uint8_t *p, int64_t llScr);
    // The offset that makes every stream seen before go on after its last
    // stamp, from the first stamps in the packs at pAhead; INT64_MIN when
    // no stream is in both.
    int64_t StampOffset(const uint8_t *pAhead, int32_t nAhead) const;

    bool m_bDoubt;
    int64_t m_llOffset; // added to the stamps, and to the SCR unless behind
    int64_t m_llPrevScr;
    int64_t m_llPrevOutScr; // the last SCR written, unwrapped
    bool m_bScrBehind;      // stamps were moved back more than the SCR could be
    int32_t m_nPrevRate;
    int32_t m_nStreamRate; // the last allowed rate seen; 0 before one
    bool m_bHasPrev;
    bool m_bAnyStamp;
    bool m_bKeepClock;
    // Per stream, in the target's time (unwrapped): the last decode stamp
    // and the step to it from the one before.
    bool m_abSeen[STREAM_KEYS];
    int64_t m_allLast[STREAM_KEYS];
    int64_t m_allStep[STREAM_KEYS];
    // Units (pictures, audio frames) that began in the stream's last stamped
    // packet after the one its stamp is for: no stamp tells their time.
    // Audio packets say how many at once; pictures are counted only when a
    // new clock asks, in a copy of each video stream's last stamped packet.
    int32_t m_anLaterUnits[STREAM_KEYS];
    enum { VIDEO_STREAMS = 16 };
    uint8_t m_aaLastVideo[VIDEO_STREAMS][PACK_SIZE];
    uint32_t m_anLastVideoLen[VIDEO_STREAMS];
};

} // namespace pellicor

#endif

/*
 * Puts the kept packs on one continuous clock by comparing each pack's source SCR with the one
 * before, moving a running offset at a discontinuity and re-stamping the pack in place.
 */
#include "ClockGuard.h"

#include "PackLayout.h"
#include "Restamp.h"

namespace pellicor {

void ClockGuard::Reset()
{
    m_llOffset = 0;
    m_llPrevScr = 0;
    m_nPrevRate = 0;
}

GuardReport ClockGuard::Keep(uint8_t *p)
{
    GuardReport r = {};
    const int64_t llScr = ReadScr(p);
    const int32_t nRate = ReadMuxRate(p);
    if (IsDiscontinuity(m_llPrevScr, llScr)) {
        const int64_t llDuration = PackDuration(DiscontinuityRate(m_nPrevRate, nRate));
        // With offset 0, a previous SCR of 1000, a duration of 50 and a new SCR of 200, the offset
        // becomes 851 and the pack is written at 1051.
        m_llOffset += m_llPrevScr + llDuration - llScr + 1;
        r.bDiscontinuity = true;
        r.llPrevScr = m_llPrevScr;
        r.llScr = llScr;
    }
    if (m_llOffset != 0)
        RestampPack(p, m_llOffset);
    // The source values are kept, not the re-stamped ones, so the next comparison is again between
    // two source clocks.
    m_llPrevScr = llScr;
    m_nPrevRate = nRate;
    return r;
}

} // namespace pellicor

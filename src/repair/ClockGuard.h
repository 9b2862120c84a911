// The clock of the packs that salvage keeps: the re-stamping of the plain
// copy, a running offset moved at every discontinuity, kept apart from the
// copy so that the packs salvage makes go through it in source order with
// the others.
#ifndef PELLICOR_REPAIR_CLOCKGUARD_H
#define PELLICOR_REPAIR_CLOCKGUARD_H

#include <cstdint>

namespace pellicor {

struct GuardReport {
    bool bDiscontinuity; // the pack starts a new clock
    int64_t llPrevScr;   // of the discontinuity: the SCR before and this one
    int64_t llScr;
};

class ClockGuard {
public:
    ClockGuard() { Reset(); }
    void Reset();

    // Settles the clock of the valid pack p, which is kept next, and
    // re-stamps it.
    GuardReport Keep(uint8_t *p);

    int64_t Offset() const { return m_llOffset; }
    // The last pack kept: its SCR (before the offset) and rate.
    int64_t PrevScr() const { return m_llPrevScr; }
    int32_t PrevRate() const { return m_nPrevRate; }

private:
    int64_t m_llOffset;
    int64_t m_llPrevScr;
    int32_t m_nPrevRate;
};

} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The clock marks of the observer (PellicorExtClockMark): where each
// damage stretch and clock jump the copy tells lies on the clock it
// writes. Fixed storage only: the copy's loop never allocates. A mark is
// held until the first time stamp after it has been seen, so that it can
// say where playback resumes.
#ifndef PELLICOR_REPAIR_CLOCKTRAIL_H
#define PELLICOR_REPAIR_CLOCKTRAIL_H

#include <cstdint>

#include "../api/PellicorTypes.h"

namespace pellicor {

class ClockTrail {
public:
    // At the start of a copy; marks go to the observer's pfnClockMark, and
    // without one the trail does nothing.
    void Start(const PellicorExtObserver &observer);
    bool IsOn() const { return m_pfnMark != nullptr; }
    // A damage stretch or a jump told at llOffset, before the pack after it
    // is kept.
    void Mark(int32_t nWhat, int64_t llOffset)
    {
        if (m_pfnMark)
            AddMark(nWhat, llOffset);
    }
    // The pack p has been kept as written (re-stamped); llSourceScr and
    // nRate are what the source had.
    void Kept(const uint8_t *p, int64_t llSourceScr, int32_t nRate)
    {
        if (m_pfnMark)
            AddKept(p, llSourceScr, nRate);
    }
    // The next pack kept starts a clock of its own that the copy keeps (a
    // new VOB's): from it on, the marks count on from the clock before,
    // one pack after its last, as if it had been re-stamped, so that they
    // still tell how far playback has come.
    void Restart() { m_bRestartNext = true; }
    // The copy has ended at llCopyEnd: what still waits is told, then END.
    void End(int64_t llCopyEnd);

private:
    void AddMark(int32_t nWhat, int64_t llOffset);
    void AddKept(const uint8_t *p, int64_t llSourceScr, int32_t nRate);
    void Flush(int64_t llPtsAfter);

    // Marks between two packs that carry a time stamp are few; more than
    // this are told at once, without the stamp after them.
    enum { PENDING_MAX = 32 };
    void (*m_pfnMark)(void *pContext, const PellicorExtClockMark *pMark) = nullptr;
    void *m_pContext = nullptr;
    PellicorExtClockMark m_aPending[PENDING_MAX];
    int32_t m_nPending = 0;
    int32_t m_nWaitingForPack = 0; // the last marks, still without their pack after
    bool m_bHasKept = false;
    int64_t m_llScr = -1;       // the last pack kept, as written
    int64_t m_llSourceScr = -1; // and as read
    int32_t m_nRate = 0;
    int64_t m_llPtsFirst = -1;
    int64_t m_llPtsLast = -1;
    // Added to what the packs kept say, since the last kept restart.
    int64_t m_llBase = 0;
    bool m_bRestartNext = false;
};

} // namespace pellicor

#endif

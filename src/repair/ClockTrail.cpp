// SPDX-License-Identifier: Zlib
#include "ClockTrail.h"

#include "PesStamps.h"
#include "Restamp.h"

namespace pellicor {

// Clears the state of an earlier copy. The value -1 stands for "none yet"; m_aPending needs no
// clearing, as m_nPending says how many entries count.
void ClockTrail::Start(const PellicorExtObserver &observer)
{
    m_pfnMark = observer.pfnClockMark;
    m_pContext = observer.pContext;
    m_nPending = 0;
    m_nWaitingForPack = 0;
    m_bHasKept = false;
    m_llScr = -1;
    m_llSourceScr = -1;
    m_nRate = 0;
    m_llPtsFirst = -1;
    m_llPtsLast = -1;
    m_llBase = 0;
    m_bRestartNext = false;
}

void ClockTrail::AddMark(int32_t nWhat, int64_t llOffset)
{
    // A full store is told at once without a stamp after it, which frees the first slot for this
    // mark.
    if (m_nPending == PENDING_MAX)
        Flush(-1);
    PellicorExtClockMark &m = m_aPending[m_nPending++];
    m.nWhat = nWhat;
    m.llOffset = llOffset;
    m.llScrBefore = m_llScr;
    m.llScrAfter = -1;
    m.llSourceScrBefore = m_llSourceScr;
    m.llSourceScrAfter = -1;
    m.llPackTicks = m_bHasKept ? PackDuration(DiscontinuityRate(m_nRate, 0)) : 0;
    m.llPtsFirst = m_llPtsFirst;
    m.llPtsLast = m_llPtsLast;
    m.llPtsAfter = -1;
    // The waiting marks are always the last ones in m_aPending; AddKept relies on that to find
    // them.
    ++m_nWaitingForPack;
}

void ClockTrail::AddKept(const uint8_t *p, int64_t llSourceScr, int32_t nRate)
{
    if (m_bRestartNext && m_bHasKept)
        m_llBase = m_llScr + PackDuration(DiscontinuityRate(m_nRate, 0)) - ReadScr(p);
    m_bRestartNext = false;
    // The mask wraps the sum into the clock's range, also when the base is negative.
    const int64_t llScr = (ReadScr(p) + m_llBase) & CLOCK_MASK;
    // With 5 pending and 2 waiting, entries 3 and 4 are filled; the earlier ones already have
    // their pack and wait only for a stamp.
    for (int32_t i = m_nPending - m_nWaitingForPack; i < m_nPending; ++i) {
        m_aPending[i].llScrAfter = llScr;
        m_aPending[i].llSourceScrAfter = llSourceScr;
    }
    m_nWaitingForPack = 0;
    // The pack's first stamp says where playback resumes after the marks;
    // the latest of all says how far it has come.
    int64_t llFirst = -1;
    ForEachPesPacket(p, [&](const uint8_t *pHead, uint32_t, int32_t nFlags) {
        if (nFlags < 2)
            return;
        const int64_t llPts = (ReadTimeStamp(pHead + 9) + m_llBase) & CLOCK_MASK;
        if (llFirst < 0)
            llFirst = llPts;
        // Stamps need not rise in stream order, so only one that ClockDistance puts ahead moves
        // the latest.
        if (m_llPtsLast < 0 || ClockDistance(m_llPtsLast, llPts) > 0)
            m_llPtsLast = llPts;
    });
    if (llFirst >= 0) {
        if (m_llPtsFirst < 0) {
            m_llPtsFirst = llFirst;
            // Marks made before any stamp was seen hold -1 here and get the first stamp now,
            // before they are told.
            for (int32_t i = 0; i < m_nPending; ++i)
                m_aPending[i].llPtsFirst = llFirst;
        }
        if (m_nPending > 0)
            Flush(llFirst);
    }
    // Updated last, because the restart above needs the values of the pack before this one.
    m_bHasKept = true;
    m_llScr = llScr;
    m_llSourceScr = llSourceScr;
    m_nRate = nRate;
}

void ClockTrail::Flush(int64_t llPtsAfter)
{
    for (int32_t i = 0; i < m_nPending; ++i) {
        // Marks still before their pack keep "none" after them.
        if (m_aPending[i].llScrAfter >= 0)
            m_aPending[i].llPtsAfter = llPtsAfter;
        // The observer gets a pointer into m_aPending, whose slots later marks overwrite.
        m_pfnMark(m_pContext, &m_aPending[i]);
    }
    m_nPending = 0;
    m_nWaitingForPack = 0;
}

void ClockTrail::End(int64_t llCopyEnd)
{
    // Flush calls the observer without a test, so a trail that is off must leave here.
    if (!m_pfnMark)
        return;
    // Flushing what waits first keeps END the last mark told. No pack follows END, so its "after"
    // fields stay -1.
    Flush(-1);
    AddMark(PELLICOR_EXT_MARK_END, llCopyEnd);
    Flush(-1);
}

} // namespace pellicor

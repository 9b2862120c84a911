/* SPDX-License-Identifier: Zlib */
// A repair job whose runs a test can hold at known points, so that a stop
// or a restart lands in a run that is certainly going: at the start of
// Prepare, or inside the callback of one chosen progress event. Driven
// through the exported functions like any job.
#ifndef PELLICOR_TESTS_JOB_GATEDJOB_H
#define PELLICOR_TESTS_JOB_GATEDJOB_H

#include <atomic>

#include "EventLog.h"
#include "JobRun.h"
#include "TestFiles.h"
#include "repair/VOBFileRepair.h"

namespace pellicor {
namespace test {

class GatedJob : public CVOBFileRepair {
public:
    GatedJob(const PathString &src, const PathString &dst)
        : CVOBFileRepair(src.c_str(), dst.c_str()), m_bHoldPrepare(false), m_nPrepareEntered(0)
    {
        Configure(QuietSettings());
    }
    // The worker calls this class's Prepare: it must have ended before the
    // derived part goes.
    ~GatedJob() override { Stop(); }

    // The handle the exported functions take; Pellicor_Uninit deletes it.
    PELLICOR_HANDLE Handle() { return reinterpret_cast<PELLICOR_HANDLE>(static_cast<CVOBFileRepair *>(this)); }

    // While held, a run waits at the start of Prepare until released or
    // asked to stop.
    void HoldPrepare(bool bHold) { m_bHoldPrepare.store(bHold); }
    int PrepareEntered() const { return m_nPrepareEntered.load(); }
    bool StopRequested() const { return platform::EventPoll(m_hStopEvent); }

    void Prepare() override
    {
        m_nPrepareEntered.fetch_add(1);
        WaitFor([this] { return !m_bHoldPrepare.load() || StopRequested(); });
        CVOBFileRepair::Prepare();
    }

private:
    std::atomic<bool> m_bHoldPrepare;
    std::atomic<int> m_nPrepareEntered;
};

// User value of HoldAtProgress: holds the worker once, inside progress
// event number nHoldAt of a run, until the job is asked to stop. Every
// event is logged.
struct CopyHold {
    GatedJob *pJob = nullptr;
    int nHoldAt = 0;
    std::atomic<int> nProgressSeen{0};
    std::atomic<bool> bArmed{true};
    std::atomic<bool> bHolding{false};
    std::atomic<int64_t> llHeldValue{0};
    EventLog log;
};

inline int32_t PELLICOR_CALL HoldAtProgress(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    CopyHold *pHold = static_cast<CopyHold *>(pUserData);
    pHold->log.Add(LoggedEvent{0, nEvent, llValue, nReserved, pUserData});
    if (nEvent != REPAIR_EVENT_PROGRESS || pHold->nProgressSeen.fetch_add(1) != pHold->nHoldAt)
        return 0;
    if (!pHold->bArmed.exchange(false))
        return 0;
    pHold->llHeldValue.store(llValue);
    pHold->bHolding.store(true);
    WaitFor([pHold] { return pHold->pJob->StopRequested(); });
    return 0;
}

// Starts a run of the job that is held inside its progress event number
// nHoldAt, and returns once the worker is held there.
inline void StartHeldAtProgress(GatedJob &job, CopyHold &hold, int nHoldAt)
{
    hold.pJob = &job;
    hold.nHoldAt = nHoldAt;
    SetCallback(job.Handle(), &HoldAtProgress, &hold);
    StartRepair(job.Handle());
    WaitFor([&hold] { return hold.bHolding.load(); });
}

} // namespace test
} // namespace pellicor

#endif

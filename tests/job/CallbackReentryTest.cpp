// SPDX-License-Identifier: Zlib
// A host that breaks the contract and calls the waiting functions from its
// own callback: the calls come back at once instead of waiting for the
// thread they are made on, and a stop asked for there ends the run.
#include <gtest/gtest.h>

#include <atomic>

#include "JobRun.h"
#include "PellicorExt.h"

using namespace pellicor::test;

namespace {

struct Reentry {
    PELLICOR_HANDLE hJob = nullptr;
    std::atomic<int> nCalls{0};
    int nStop = -1, nStart = -1, nUninit = -1;
};

int32_t PELLICOR_CALL CallBackIn(uint32_t nEvent, int64_t, uint32_t, void *pUserData)
{
    Reentry *p = static_cast<Reentry *>(pUserData);
    if (nEvent != REPAIR_EVENT_PROGRESS || p->nCalls.fetch_add(1) != 0)
        return 0;
    p->nStart = StartRepair(p->hJob);
    p->nUninit = Pellicor_Uninit(p->hJob);
    p->nStop = StopRepair(p->hJob);
    return 0;
}

int32_t PELLICOR_CALL Ignore(uint32_t, int64_t, uint32_t, void *)
{
    return 0;
}

TEST(CallbackReentry, WaitingCallsFromTheCallbackComeBackAtOnce)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 400);
    const PathString src = ToLibraryPath(dir / "in.vob"), dst = ToLibraryPath(dir / "out.vob");
    Reentry reentry;
    reentry.hJob = Pellicor_Init(src.c_str(), dst.c_str());
    const PellicorExtSettings settings = QuietSettings();
    PellicorExt_Configure(reentry.hJob, &settings);
    SetCallback(reentry.hJob, &CallBackIn, &reentry);

    // A hang here is the fault: ctest's time-out ends the test.
    EXPECT_EQ(CodeName(RunToEnd(reentry.hJob)), CodeName(REPAIR_E_ABORTED));
    EXPECT_EQ(reentry.nStart, 0) << "StartRepair is refused on the worker";
    EXPECT_EQ(reentry.nUninit, 0) << "Pellicor_Uninit is refused on the worker";
    EXPECT_EQ(reentry.nStop, 1);
    // The stop was seen before the first pack was copied.
    EXPECT_EQ(PellicorExt_GetStats(reentry.hJob).llPacksWritten, 0);

    // The job lives on, and runs again when started from a host thread.
    SetCallback(reentry.hJob, &Ignore, nullptr);
    EXPECT_EQ(RunToEnd(reentry.hJob), REPAIR_OK);
    EXPECT_EQ(PellicorExt_GetStats(reentry.hJob).llPacksWritten, 400);
    EXPECT_EQ(Pellicor_Uninit(reentry.hJob), 1);
}

} // namespace

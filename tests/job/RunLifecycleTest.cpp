// SPDX-License-Identifier: Zlib
// A job across runs: restarting a run that is going, a run after a
// success and after a failure, and a stop in the middle of the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GatedJob.h"
#include "JobRun.h"
#include "PackBuilder.h"

using namespace pellicor::test;

namespace {

// The job is owned by the handle from here on; Pellicor_Uninit deletes it.
GatedJob *NewGatedJob(const fs::path &src, const fs::path &dst)
{
    GatedJob *pJob = new GatedJob(ToLibraryPath(src), ToLibraryPath(dst));
    EXPECT_TRUE(pJob->IsReady());
    return pJob;
}

size_t CountDone(const std::vector<LoggedEvent> &events)
{
    return size_t(std::count_if(events.begin(), events.end(),
                                [](const LoggedEvent &e) { return e.nEvent == REPAIR_EVENT_DONE; }));
}

} // namespace

// StartRepair on a run held in the middle of its copy: it ends that run
// (whose done event comes before StartRepair returns), resets the result
// code and starts anew, but leaves the progress where the old run put it.
TEST(RunLifecycle, StartOnARunningJobWaitsAndResetsTheCodeOnly)
{
    TempDir dir;
    const Bytes source = WriteCleanSource(dir / "in.vob", 40);
    GatedJob *pJob = NewGatedJob(dir / "in.vob", dir / "out.vob");
    PELLICOR_HANDLE h = pJob->Handle();
    CopyHold hold;
    StartHeldAtProgress(*pJob, hold, 20);
    const int32_t nHeldProgress = GetProcPercValue(h);
    EXPECT_EQ(nHeldProgress, hold.llHeldValue.load());
    EXPECT_GT(nHeldProgress, 0);
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);

    pJob->HoldPrepare(true);
    StartRepair(h);
    EXPECT_EQ(CountDone(hold.log.Events()), 1u);
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);
    EXPECT_EQ(GetProcPercValue(h), nHeldProgress);
    WaitFor([&] { return pJob->PrepareEntered() == 2; });
    EXPECT_EQ(GetProcPercValue(h), nHeldProgress);

    pJob->HoldPrepare(false);
    EXPECT_EQ(CodeName(FinishRun(h)), CodeName(REPAIR_OK));
    EXPECT_EQ(CountDone(hold.log.Events()), 2u);
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), source);
}

// Between runs nothing but StartRepair touches the result code, and
// nothing at all the progress: a failed run computes none, and a new run
// starts with REPAIR_OK and the last value until it computes its own.
TEST(RunLifecycle, LaterRunsStartWithOkAndTheOldProgress)
{
    TempDir dir;
    const Bytes source = WriteCleanSource(dir / "in.vob", 4);
    GatedJob *pJob = NewGatedJob(dir / "in.vob", dir / "out.vob");
    PELLICOR_HANDLE h = pJob->Handle();

    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    const int32_t nProgress = GetProcPercValue(h);
    EXPECT_GT(nProgress, 0);
    EXPECT_LT(nProgress, 100);

    pJob->HoldPrepare(true);
    StartRepair(h);
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);
    EXPECT_EQ(GetProcPercValue(h), nProgress);
    pJob->HoldPrepare(false);
    EXPECT_EQ(FinishRun(h), REPAIR_OK);

    fs::remove(dir / "in.vob");
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_E_OPEN_SOURCE));
    EXPECT_EQ(GetProcPercValue(h), nProgress);

    WriteBytes(dir / "in.vob", source);
    pJob->HoldPrepare(true);
    StartRepair(h);
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);
    EXPECT_EQ(GetProcPercValue(h), nProgress);
    pJob->HoldPrepare(false);
    EXPECT_EQ(CodeName(FinishRun(h)), CodeName(REPAIR_OK));
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), source);
}

// A stop while the copy of a real stream is going: the run ends as
// aborted, still sends its done event, and once StopRepair has returned
// the target holds the whole packs written so far.
TEST(RunLifecycle, StopDuringTheCopyKeepsTheWholePacksWritten)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const Bytes source = ReadBytes(ntsc);
    GatedJob *pJob = NewGatedJob(ntsc, dir / "out.vob");
    PELLICOR_HANDLE h = pJob->Handle();
    CopyHold hold;
    StartHeldAtProgress(*pJob, hold, 300);
    EXPECT_EQ(StopRepair(h), 1);
    EXPECT_EQ(CodeName(GetRetCode(h)), CodeName(REPAIR_E_ABORTED));

    const std::vector<LoggedEvent> events = hold.log.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(CountDone(events), 1u);
    EXPECT_EQ(events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    EXPECT_EQ(events.back().llValue, 100);

    const Bytes target = ReadBytes(dir / "out.vob");
    EXPECT_EQ(target.size() % 2048, 0u);
    // Each pack's progress event comes before it is copied: the packs of
    // all the events before the held one are in the target.
    EXPECT_GE(target.size(), size_t(hold.nHoldAt) * 2048);
    EXPECT_LT(target.size(), source.size());
    EXPECT_TRUE(std::equal(target.begin(), target.end(), source.begin())) << "the target is not a prefix of the source";

    // The job stays usable: the next run copies everything.
    SetCallback(h, &LogAs<1>, &hold.log);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), source);
}

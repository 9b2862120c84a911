// SPDX-License-Identifier: Zlib
// Many runs of one job must leave no thread, file or kernel handle behind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JobRun.h"
#include "PackBuilder.h"
#include "ProcessCounts.h"
#include "TestSeed.h"

using namespace pellicor::test;

namespace {

// A count of -1 could not be taken and is not compared. A thread that has
// just been joined may still be listed for a moment, so the counts get a
// little time to settle; a leaked one never goes. No SCOPED_TRACE here:
// on Windows its first use starts a thread of the test framework's own.
void ExpectCountsAsBefore(int nThreadsBefore, int nHandlesBefore)
{
    for (int i = 0; i < 200 && (CountThreads() != nThreadsBefore || CountOpenHandles() != nHandlesBefore); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (nThreadsBefore >= 0) {
        EXPECT_EQ(CountThreads(), nThreadsBefore) << "threads";
    }
    if (nHandlesBefore >= 0) {
        EXPECT_EQ(CountOpenHandles(), nHandlesBefore) << "open files or handles";
    }
}

} // namespace

TEST(JobHandles, ManyRunsLeaveNothingBehind)
{
    const int nRuns = ScaledCount(10000, 10000, 500);
    TempDir dir;
    const Bytes source = WriteCleanSource(dir / "in.vob", 2);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    // A first run lets the run-time start what it starts once per process
    // with the first thread (a sanitizer's helper thread, say).
    ASSERT_EQ(RunToEnd(h), REPAIR_OK);
    const int nThreadsBefore = CountThreads();
    const int nHandlesBefore = CountOpenHandles();
    // Runs end three ways: by themselves, by StopRepair, and by the next
    // StartRepair, which stops the one still going.
    for (int i = 0; i < nRuns; ++i) {
        StartRepair(h);
        if (i % 3 == 0)
            WaitUntilRunEnds(h);
        if (i % 3 != 2)
            StopRepair(h);
    }
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    ExpectCountsAsBefore(nThreadsBefore, nHandlesBefore);
    Pellicor_Uninit(h);
    if (nThreadsBefore < 0 || nHandlesBefore < 0)
        std::printf("thread or handle count not available here: not compared\n");
    EXPECT_EQ(ReadBytes(dir / "out.vob"), source);
}

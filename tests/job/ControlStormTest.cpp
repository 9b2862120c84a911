// SPDX-License-Identifier: Zlib
// Several host threads drive one job at once through every control call;
// the job lock must serialise them without a deadlock, and every run must
// end either copied or stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "JobRun.h"
#include "PackBuilder.h"
#include "TestSeed.h"

using namespace pellicor::test;

namespace {

struct StormTally {
    std::atomic<int64_t> nCalls{0};
    std::atomic<int64_t> nForeign{0};
    std::atomic<int64_t> nOutOfRange{0};
};
StormTally g_stormA, g_stormB;

// Looks at the event only: calling back into the job from here could wait
// for a thread that waits for this callback.
template <int N> int32_t PELLICOR_CALL StormCallback(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser)
{
    StormTally &tally = N == 1 ? g_stormA : g_stormB;
    tally.nCalls.fetch_add(1);
    if (pUser != &tally || nReserved != 0)
        tally.nForeign.fetch_add(1);
    if (nEvent > REPAIR_EVENT_DONE || llValue < 0 || llValue > 100)
        tally.nOutOfRange.fetch_add(1);
    return 0;
}

} // namespace

TEST(ControlStorm, ConcurrentCallsOnOneJob)
{
    const int nRounds = ScaledCount(600, 600, 60);
    TempDir dir;
    const Bytes source = WriteCleanSource(dir / "in.vob", 60);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    SetCallback(h, &StormCallback<1>, &g_stormA);

    std::atomic<bool> bDone{false};
    std::atomic<int64_t> nBadCodes{0}, nBadProgress{0}, nPolls{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&] {
            for (int i = 0; i < nRounds; ++i)
                StartRepair(h);
        });
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&] {
            for (int i = 0; i < nRounds; ++i)
                StopRepair(h);
        });
    for (int k = 0; k < 2; ++k)
        threads.emplace_back([&] {
            while (!bDone.load()) {
                const int32_t nCode = GetRetCode(h);
                if (nCode != REPAIR_OK && nCode != REPAIR_E_ABORTED)
                    nBadCodes.fetch_add(1);
                const int32_t nProgress = GetProcPercValue(h);
                if (nProgress < 0 || nProgress > 100)
                    nBadProgress.fetch_add(1);
                nPolls.fetch_add(1);
                std::this_thread::yield();
            }
        });
    threads.emplace_back([&] {
        while (!bDone.load()) {
            SetCallback(h, &StormCallback<2>, &g_stormB);
            SetCallback(h, &StormCallback<1>, &g_stormA);
            std::this_thread::yield();
        }
    });
    for (int k = 0; k < 4; ++k)
        threads[size_t(k)].join();
    bDone.store(true);
    for (size_t k = 4; k < threads.size(); ++k)
        threads[k].join();

    StopRepair(h);
    const int32_t nLast = GetRetCode(h);
    EXPECT_TRUE(nLast == REPAIR_OK || nLast == REPAIR_E_ABORTED) << CodeName(nLast);
    EXPECT_EQ(nBadCodes.load(), 0);
    EXPECT_EQ(nBadProgress.load(), 0);
    EXPECT_GT(nPolls.load(), 0);
    EXPECT_EQ(g_stormA.nForeign.load() + g_stormB.nForeign.load(), 0);
    EXPECT_EQ(g_stormA.nOutOfRange.load() + g_stormB.nOutOfRange.load(), 0);

    // After the storm the job still does a whole run.
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), source);
}

// SPDX-License-Identifier: Zlib
// The callback and its user value are read as the pair one store made,
// never half of one and half of another, and two hosts replacing them at
// once leave the slot usable.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JobRun.h"
#include "PellicorExt.h"
#include "TestSeed.h"
#include "repair/CallbackSlot.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

int32_t PELLICOR_CALL CallbackA(uint32_t, int64_t, uint32_t, void *)
{
    return 0;
}
int32_t PELLICOR_CALL CallbackB(uint32_t, int64_t, uint32_t, void *)
{
    return 0;
}

int g_nUserA, g_nUserB;

TEST(CallbackSlot, ALoadNeverMixesTwoStores)
{
    CallbackSlot slot;
    slot.Store(&CallbackA, &g_nUserA);
    const int nStores = ScaledCount(4000000, 400000, 400000);
    std::atomic<bool> bDone{false};
    std::thread writer([&] {
        for (int i = 0; i < nStores; ++i) {
            if (i % 2)
                slot.Store(&CallbackA, &g_nUserA);
            else
                slot.Store(&CallbackB, &g_nUserB);
        }
        bDone.store(true);
    });
    long nLoads = 0, nTorn = 0;
    while (!bDone.load()) {
        void *pUser = nullptr;
        const RepairCallback pfn = slot.Load(&pUser);
        nTorn += (pfn == &CallbackA) != (pUser == &g_nUserA) ? 1 : 0;
        ++nLoads;
    }
    writer.join();
    EXPECT_EQ(nTorn, 0) << "of " << nLoads << " loads";
    EXPECT_GT(nLoads, 0);
}

TEST(CallbackSlot, HostsReplacingTheCallbackAtOnceLeaveTheJobRunning)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 200);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    const int nCalls = ScaledCount(1000000, 100000, 100000);
    auto replace = [h, nCalls](RepairCallback pfn, void *pUser) {
        for (int i = 0; i < nCalls; ++i)
            SetCallback(h, pfn, pUser);
    };
    std::thread a(replace, &CallbackA, &g_nUserA), b(replace, &CallbackB, &g_nUserB);
    a.join();
    b.join();
    // A slot left mid-store would hold every later load, and with it the
    // worker: the run would never end (ctest's time-out tells).
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    EXPECT_EQ(PellicorExt_GetStats(h).llPacksWritten, 200);
    Pellicor_Uninit(h);
}

} // namespace

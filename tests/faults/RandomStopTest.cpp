// SPDX-License-Identifier: Zlib
// Runs stopped at random moments: whatever the moment, the run ends
// stopped or complete, and its target is exactly the start of the full
// repair, in whole packs, holding every pack the run counted as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>

#include "RepairReference.h"
#include "TestSeed.h"
#include "api/PellicorExt.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

TEST(RandomStops, TargetIsAlwaysAPrefixOfTheFullRepair)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    // Three copies back to back: clock jumps at each join, so the stops
    // also fall among re-stamped packs.
    const fs::path src = ConcatStream(ntsc, 3, dir / "three.vob");
    const Bytes srcBytes = ReadBytes(src);
    const Bytes full = FullRepair(src);
    const fs::path dst = dir / "target.vob";

    PELLICOR_HANDLE h = NewQuietJob(src, dst);
    ASSERT_NE(h, nullptr);

    // Delays spread over one undisturbed run, the fastest of a few.
    int64_t llRunUs = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
        fs::remove(dst);
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t nCode = RunToEnd(h);
        llRunUs = std::min<int64_t>(
            llRunUs,
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
        ASSERT_EQ(nCode, REPAIR_OK);
    }

    std::mt19937_64 rng(TestSeed());
    std::uniform_int_distribution<int64_t> delay(0, llRunUs);
    const int nRuns = ScaledCount(2000, 200, 100);
    int nBeforeCopy = 0, nInCopy = 0, nComplete = 0;
    int64_t llLostBytes = 0;
    for (int i = 0; i < nRuns; ++i) {
        std::error_code ec;
        fs::remove(dst, ec);
        // A quarter of the stops come within the first 200 us, where the
        // search and the opening of the target are.
        const int64_t llDelay = i % 4 == 0 ? delay(rng) % 200 : delay(rng);
        StartRepair(h);
        std::this_thread::sleep_for(std::chrono::microseconds(llDelay));
        StopRepair(h);
        const int32_t nCode = GetRetCode(h);
        const PellicorExtStats stats = PellicorExt_GetStats(h);
        const bool bTarget = fs::exists(dst);
        const Bytes target = ReadIfExists(dst);
        SCOPED_TRACE("run " + std::to_string(i) + ", stopped after " + std::to_string(llDelay) + " us");
        ASSERT_TRUE(nCode == REPAIR_E_ABORTED || nCode == REPAIR_OK) << PellicorRetCodeName(nCode);
        ASSERT_TRUE(IsPrefixOf(target, full));
        llLostBytes += stats.llPacksWritten * PACK_SIZE - int64_t(target.size());
        if (nCode == REPAIR_OK) {
            ASSERT_EQ(target.size(), full.size());
            ++nComplete;
        } else if (!bTarget) {
            ASSERT_EQ(stats.llPacksWritten, 0);
            ++nBeforeCopy;
        } else {
            ++nInCopy;
        }
    }
    Pellicor_Uninit(h);
    EXPECT_EQ(llLostBytes, 0);
    EXPECT_EQ(ReadBytes(src), srcBytes);
    std::printf("%d runs stopped at random over %lld us: %d before the copy, %d during it, %d "
                "complete; %lld bytes lost\n",
                nRuns, static_cast<long long>(llRunUs), nBeforeCopy, nInCopy, nComplete,
                static_cast<long long>(llLostBytes));
}

} // namespace

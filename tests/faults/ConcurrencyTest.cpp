// SPDX-License-Identifier: Zlib
// Many jobs at once, one job started and stopped over and over from two
// threads while others poll it and replace its callback and its range, and
// a job destroyed right after its start: no deadlock, no race, nothing lost
// or mixed up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "RepairReference.h"
#include "TestSeed.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

// Holds every job's first progress event until all of them have sent one,
// so that all the jobs are provably running at the same time.
struct Gate {
    std::atomic<int> nArrived{0};
    std::atomic<int> nTimedOut{0};
    int nExpected = 0;
};

struct GateSeat {
    Gate *pGate;
    bool bSeated = false;
};

int32_t PELLICOR_CALL WaitAtGate(uint32_t nEvent, int64_t, uint32_t, void *pUserData)
{
    GateSeat *pSeat = static_cast<GateSeat *>(pUserData);
    if (nEvent != REPAIR_EVENT_PROGRESS || pSeat->bSeated)
        return 0;
    pSeat->bSeated = true;
    Gate *pGate = pSeat->pGate;
    pGate->nArrived.fetch_add(1);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pGate->nArrived.load() < pGate->nExpected) {
        if (std::chrono::steady_clock::now() > tEnd) {
            pGate->nTimedOut.fetch_add(1);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return 0;
}

TEST(Concurrency, SixtyFourJobsAtOnce)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    const int kJobs = 64;
    TempDir dir;
    const Bytes streams[2] = {ReadBytes(ntsc), ReadBytes(pal)};
    const Bytes fulls[2] = {FullRepair(ntsc), FullRepair(pal)};
    Gate gate;
    gate.nExpected = kJobs;
    std::vector<GateSeat> seats(kJobs, GateSeat{&gate});
    std::vector<PELLICOR_HANDLE> jobs;
    std::vector<size_t> packs;
    for (int i = 0; i < kJobs; ++i) {
        // A different length for each job: a target that went to the wrong
        // job would show.
        const size_t nPacks = 100 + 7 * size_t(i);
        const Bytes &s = streams[i % 2];
        WriteBytes(dir / ("src" + std::to_string(i)), Bytes(s.begin(), s.begin() + long(nPacks * PACK_SIZE)));
        PELLICOR_HANDLE h = NewQuietJob(dir / ("src" + std::to_string(i)), dir / ("dst" + std::to_string(i)));
        ASSERT_NE(h, nullptr);
        SetCallback(h, &WaitAtGate, &seats[size_t(i)]);
        jobs.push_back(h);
        packs.push_back(nPacks);
    }
    for (PELLICOR_HANDLE h : jobs)
        StartRepair(h);
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE("job " + std::to_string(i));
        EXPECT_EQ(FinishRun(jobs[size_t(i)]), REPAIR_OK);
        Pellicor_Uninit(jobs[size_t(i)]);
        const Bytes &f = fulls[i % 2];
        EXPECT_EQ(ReadBytes(dir / ("dst" + std::to_string(i))),
                  Bytes(f.begin(), f.begin() + long(packs[size_t(i)] * PACK_SIZE)));
    }
    EXPECT_EQ(gate.nArrived.load(), kJobs);
    EXPECT_EQ(gate.nTimedOut.load(), 0) << "not every job was running at the same time";
    std::printf("%d jobs were running at once\n", gate.nArrived.load());
}

// Two callbacks, each with its own user value: an event that pairs one
// callback with the other's value is a torn update. They look at the event
// only: calling back into the job from here could wait for a thread that
// waits for this callback.
struct Tally {
    std::atomic<int64_t> nEvents{0};
    std::atomic<int64_t> nMixed{0};      // the other callback's value, or a reserved argument set
    std::atomic<int64_t> nOutOfRange{0}; // no such event, or a value outside every range set
};

struct Pair {
    int nId;
    Tally *pTally;
};

// Every range the storm sets lies within these, so every value reported,
// by an event or a poll, must too.
const int32_t kLowest = -999, kHighest = 1000;

template <int ID> int32_t PELLICOR_CALL Tagged(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    Pair *p = static_cast<Pair *>(pUserData);
    Tally &tally = *p->pTally;
    tally.nEvents.fetch_add(1);
    if (p->nId != ID || nReserved != 0)
        tally.nMixed.fetch_add(1);
    if (nEvent > REPAIR_EVENT_DONE || llValue < kLowest || llValue > kHighest)
        tally.nOutOfRange.fetch_add(1);
    return 0;
}

// Two threads start and stop one job over and over, so that starts meet
// starts and stops meet stops, while two others poll it and one replaces
// its callback and its range: the job lock serialises them all without a
// deadlock, every run ends copied or stopped, and the job still repairs.
TEST(Concurrency, StartStopStormWhileOthersPollAndReplaceTheCallback)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path src = dir / "src.vob", dst = dir / "dst.vob";
    // 150 packs: each cycle stops a run in the search or the copy, or
    // after its end.
    const Bytes stream = ReadBytes(ntsc);
    WriteBytes(src, Bytes(stream.begin(), stream.begin() + 150 * PACK_SIZE));
    const Bytes full = FullRepair(src);
    PELLICOR_HANDLE h = NewQuietJob(src, dst);
    ASSERT_NE(h, nullptr);

    Tally tally;
    Pair a{1, &tally}, b{2, &tally};
    SetCallback(h, &Tagged<1>, &a);
    std::atomic<bool> bDone{false};
    std::atomic<int64_t> nBadStops{0}, nBadPolls{0}, nPolls{0}, nAborted{0};
    std::atomic<int32_t> nBadStopCode{REPAIR_OK}, nBadPollCode{REPAIR_OK};
    std::atomic<int32_t> nBadProgress{0};

    const int nCycles = ScaledCount(5000, 500, 150);
    const uint64_t llSeed = TestSeed();
    std::vector<std::thread> cyclers;
    for (int k = 0; k < 2; ++k)
        cyclers.emplace_back([&, k] {
            std::mt19937_64 rng(llSeed + uint64_t(k));
            for (int i = 0; i < nCycles; ++i) {
                StartRepair(h);
                const int nWait = std::uniform_int_distribution<int>(0, 9)(rng);
                if (nWait > 6)
                    std::this_thread::sleep_for(std::chrono::microseconds(nWait * 50));
                StopRepair(h);
                // The other thread's run may be going by now: that one reads
                // as REPAIR_OK.
                const int32_t nCode = GetRetCode(h);
                if (nCode == REPAIR_E_ABORTED) {
                    nAborted.fetch_add(1);
                } else if (nCode != REPAIR_OK) {
                    nBadStops.fetch_add(1);
                    nBadStopCode.store(nCode);
                }
            }
        });
    std::vector<std::thread> others;
    for (int k = 0; k < 2; ++k)
        others.emplace_back([&] {
            while (!bDone.load()) {
                const int32_t nCode = GetRetCode(h);
                const int32_t nProgress = GetProcPercValue(h);
                if (nCode != REPAIR_OK && nCode != REPAIR_E_ABORTED) {
                    nBadPolls.fetch_add(1);
                    nBadPollCode.store(nCode);
                }
                if (nProgress < kLowest || nProgress > kHighest) {
                    nBadPolls.fetch_add(1);
                    nBadProgress.store(nProgress);
                }
                nPolls.fetch_add(1);
                std::this_thread::yield();
            }
        });
    others.emplace_back([&] {
        for (int i = 0; !bDone.load(); ++i) {
            if (i % 2)
                SetCallback(h, &Tagged<1>, &a);
            else
                SetCallback(h, &Tagged<2>, &b);
            if (i % 64 == 0)
                SetProcPercRange(h, -(i % 1000), 1 + i % 1000);
            std::this_thread::yield();
        }
    });
    for (std::thread &t : cyclers)
        t.join();
    bDone.store(true);
    for (std::thread &t : others)
        t.join();

    StopRepair(h);
    const int32_t nLast = GetRetCode(h);
    EXPECT_TRUE(nLast == REPAIR_OK || nLast == REPAIR_E_ABORTED) << CodeName(nLast);
    EXPECT_EQ(nBadStops.load(), 0) << "a stopped run ended with " << CodeName(nBadStopCode.load());
    EXPECT_EQ(nBadPolls.load(), 0) << "polled " << CodeName(nBadPollCode.load()) << ", progress "
                                   << nBadProgress.load();
    EXPECT_GT(nPolls.load(), 0);
    EXPECT_EQ(tally.nMixed.load(), 0);
    EXPECT_EQ(tally.nOutOfRange.load(), 0);

    // The job is still whole: an undisturbed run repairs as ever.
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dst), full);
    std::printf("%d start/stop cycles on each of two threads (%lld stopped runs), %lld events, %lld polls "
                "meanwhile\n",
                nCycles, static_cast<long long>(nAborted.load()), static_cast<long long>(tally.nEvents.load()),
                static_cast<long long>(nPolls.load()));
}

TEST(Concurrency, UninitRightAfterStart)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path dst = dir / "dst.vob";
    const Bytes full = FullRepair(ntsc);
    for (int i = 0; i < ScaledCount(300, 60, 30); ++i) {
        PELLICOR_HANDLE h = NewQuietJob(ntsc, dst);
        ASSERT_NE(h, nullptr);
        StartRepair(h);
        Pellicor_Uninit(h);
        // Destroying the job closed its target: whatever it holds is whole.
        ASSERT_TRUE(IsPrefixOf(ReadIfExists(dst), full)) << "cycle " << i;
    }
}

} // namespace

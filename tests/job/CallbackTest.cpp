// SPDX-License-Identifier: Zlib
// The host's callback and its user value: what every event carries, and
// how a registered pair is kept or replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "EventLog.h"
#include "JobRun.h"
#include "TestSeed.h"

using namespace pellicor::test;

// A whole run over a real stream: progress events that never go back and
// stay inside the range, then one done event with the high end, all with
// reserved 0 and the registered user value.
TEST(Callback, EveryEventOfARealRunCarriesItsPair)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    PELLICOR_HANDLE h = NewQuietJob(ntsc, dir / "out.vob");
    ASSERT_NE(h, nullptr);
    EventLog log;
    SetCallback(h, &LogAs<1>, &log);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    const int32_t nPolled = GetProcPercValue(h);
    Pellicor_Uninit(h);

    const std::vector<LoggedEvent> events = log.Events();
    ASSERT_GT(events.size(), 2u);
    int64_t llPrev = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        const LoggedEvent &e = events[i];
        ASSERT_EQ(e.nEvent, uint32_t(REPAIR_EVENT_PROGRESS)) << "event " << i;
        EXPECT_GE(e.llValue, llPrev) << "event " << i;
        EXPECT_LE(e.llValue, 100) << "event " << i;
        llPrev = e.llValue;
    }
    EXPECT_EQ(events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    EXPECT_EQ(events.back().llValue, 100);
    for (const LoggedEvent &e : events) {
        EXPECT_EQ(e.nCallback, 1);
        EXPECT_EQ(e.nReserved, 0u);
        EXPECT_EQ(e.pUserData, &log);
    }
    // The poll keeps the last computed value; only the event says 100.
    EXPECT_EQ(nPolled, llPrev);
    EXPECT_LT(nPolled, 100);
}

TEST(Callback, NullCallbackKeepsTheOldPair)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 4);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    EventLog logA, logB;
    SetCallback(h, &LogAs<1>, &logA);
    SetCallback(h, nullptr, &logB);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    Pellicor_Uninit(h);

    const std::vector<LoggedEvent> events = logA.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(logB.Events().empty());
    for (const LoggedEvent &e : events) {
        EXPECT_EQ(e.nCallback, 1);
        EXPECT_EQ(e.pUserData, &logA);
    }
}

namespace {

// Logs as callback 1 and, at one progress event, registers callback 2 with
// its own log; SetCallback takes no lock, so the callback may call it.
struct Switcher {
    PELLICOR_HANDLE hJob;
    int nAt;
    int nSeen;
    EventLog logA;
    EventLog logB;
};

int32_t PELLICOR_CALL SwitchCallback(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    Switcher *pSwitch = static_cast<Switcher *>(pUserData);
    pSwitch->logA.Add(LoggedEvent{1, nEvent, llValue, nReserved, pUserData});
    if (pSwitch->nSeen++ == pSwitch->nAt)
        SetCallback(pSwitch->hJob, &LogAs<2>, &pSwitch->logB);
    return 0;
}

std::vector<std::pair<uint32_t, int64_t>> Values(const std::vector<LoggedEvent> &events)
{
    std::vector<std::pair<uint32_t, int64_t>> values;
    for (const LoggedEvent &e : events)
        values.emplace_back(e.nEvent, e.llValue);
    return values;
}

} // namespace

// The old pair gets a prefix of the run's events, the new pair the rest,
// and together they are exactly the events of an undisturbed run.
TEST(Callback, ReplacementTakesEffectAtALaterEvent)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 12);
    EventLog reference;
    {
        PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "ref.vob");
        ASSERT_NE(h, nullptr);
        SetCallback(h, &LogAs<1>, &reference);
        EXPECT_EQ(RunToEnd(h), REPAIR_OK);
        Pellicor_Uninit(h);
    }

    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    Switcher sw{h, 4, 0, {}, {}};
    SetCallback(h, &SwitchCallback, &sw);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    Pellicor_Uninit(h);

    const std::vector<LoggedEvent> before = sw.logA.Events();
    const std::vector<LoggedEvent> after = sw.logB.Events();
    ASSERT_GT(before.size(), 4u);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    for (const LoggedEvent &e : after) {
        EXPECT_EQ(e.nCallback, 2);
        EXPECT_EQ(e.pUserData, &sw.logB);
    }
    std::vector<LoggedEvent> joined = before;
    joined.insert(joined.end(), after.begin(), after.end());
    EXPECT_EQ(Values(joined), Values(reference.Events()));
}

namespace {

// What one of the two storm callbacks saw. It never follows the user value
// it is given, only compares it.
struct PairTally {
    std::atomic<int64_t> nCalls{0};
    std::atomic<int64_t> nForeign{0};
    std::atomic<int64_t> nBadReserved{0};
};
PairTally g_tallyA, g_tallyB;

template <int N> int32_t PELLICOR_CALL CountPair(uint32_t, int64_t, uint32_t nReserved, void *pUserData)
{
    PairTally &tally = N == 1 ? g_tallyA : g_tallyB;
    tally.nCalls.fetch_add(1);
    if (pUserData != &tally)
        tally.nForeign.fetch_add(1);
    if (nReserved != 0)
        tally.nBadReserved.fetch_add(1);
    return 0;
}

} // namespace

// One thread swaps the pair back and forth as fast as it can while the job
// copies; each callback must only ever see its own user value.
TEST(Callback, PairsStayTogetherUnderReplacementStorm)
{
    const int nPacks = ScaledCount(4000, 4000, 1000), nMaxRuns = ScaledCount(40, 40, 10);
    TempDir dir;
    WriteCleanSource(dir / "in.vob", nPacks);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    SetCallback(h, &CountPair<1>, &g_tallyA);

    std::atomic<bool> bDone{false};
    std::thread setter([&] {
        while (!bDone.load()) {
            SetCallback(h, &CountPair<2>, &g_tallyB);
            SetCallback(h, &CountPair<1>, &g_tallyA);
        }
    });
    // Enough runs that both callbacks are called many times.
    int nRuns = 0;
    while (nRuns < nMaxRuns && (g_tallyA.nCalls.load() < 1000 || g_tallyB.nCalls.load() < 1000)) {
        EXPECT_EQ(RunToEnd(h), REPAIR_OK);
        ++nRuns;
    }
    bDone.store(true);
    setter.join();
    Pellicor_Uninit(h);

    EXPECT_GT(g_tallyA.nCalls.load(), 0);
    EXPECT_GT(g_tallyB.nCalls.load(), 0);
    EXPECT_EQ(g_tallyA.nForeign.load(), 0);
    EXPECT_EQ(g_tallyB.nForeign.load(), 0);
    EXPECT_EQ(g_tallyA.nBadReserved.load() + g_tallyB.nBadReserved.load(), 0);
}

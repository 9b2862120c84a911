// SPDX-License-Identifier: Zlib
// The progress range and the polled progress value: which ranges are
// taken, what the done event carries, how the poll clamps.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EventLog.h"
#include "JobRun.h"

using namespace pellicor::test;

namespace {

struct RangeCase {
    const char *pszName;
    std::vector<std::pair<int32_t, int32_t>> vCalls; // SetProcPercRange, in order
    int32_t nDone;                                   // value of the done event
    int32_t nStored;                                 // last progress computed
    int32_t nPolled;                                 // what GetProcPercValue returns
};

// The source is two packs, so the copy's last progress is computed at
// offset 2048 of 4096: halfway, truncated toward zero.
const RangeCase kRangeCases[] = {
    {"default", {}, 100, 50, 50},
    {"low equal to high is refused", {{5, 5}}, 100, 50, 50},
    {"low above high is refused", {{7, 3}}, 100, 50, 50},
    {"valid range is used", {{0, 200}}, 200, 100, 100},
    {"refusals keep the last valid range", {{0, 200}, {50, 50}, {300, 10}}, 200, 100, 100},
    {"negative high", {{-10, -5}}, -5, -7, -7},
    {"9998 is polled as it is", {{9997, 9999}}, 9999, 9998, 9998},
    {"9999 is polled as it is", {{9998, 10000}}, 10000, 9999, 9999},
    {"10000 is polled as 9999", {{9999, 10001}}, 10001, 10000, 9999},
    {"far above is polled as 9999", {{2000000000, 2100000000}}, 2100000000, 2050000000, 9999},
    {"-5 is polled as it is", {{-6, -4}}, -4, -5, -5},
    {"far below is polled as it is", {{-2000000000, -1000000000}}, -1000000000, -1500000000, -1500000000},
};

} // namespace

TEST(ProgressRange, DoneValueStoredProgressAndPoll)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 2);
    for (const RangeCase &c : kRangeCases) {
        SCOPED_TRACE(c.pszName);
        PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
        ASSERT_NE(h, nullptr);
        for (const auto &call : c.vCalls)
            EXPECT_EQ(SetProcPercRange(h, call.first, call.second), 1);
        EventLog log;
        SetCallback(h, &LogAs<1>, &log);
        EXPECT_EQ(RunToEnd(h), REPAIR_OK);
        EXPECT_EQ(GetProcPercValue(h), c.nPolled);
        Pellicor_Uninit(h);

        const std::vector<LoggedEvent> events = log.Events();
        ASSERT_GE(events.size(), 2u);
        const std::vector<int64_t> progress = ProgressValues(events);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), c.nStored);
        EXPECT_EQ(events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
        EXPECT_EQ(events.back().llValue, c.nDone);
        // Each value arrives as the sign extension of a 32-bit number: a
        // negative one has every bit of its high half set.
        for (const LoggedEvent &e : events) {
            EXPECT_EQ(e.llValue, int64_t(int32_t(e.llValue)));
            EXPECT_EQ(uint32_t(uint64_t(e.llValue) >> 32), e.llValue < 0 ? 0xFFFFFFFFu : 0u);
        }
    }
}

namespace {

// Sets a new range from inside the callback, at one progress event; the
// main thread only waits without the job lock meanwhile.
struct RangeSwitch {
    PELLICOR_HANDLE hJob;
    int nAt;
    int nSeen;
    EventLog log;
};

int32_t PELLICOR_CALL SwitchRange(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    RangeSwitch *pSwitch = static_cast<RangeSwitch *>(pUserData);
    pSwitch->log.Add(LoggedEvent{0, nEvent, llValue, nReserved, pUserData});
    if (nEvent == REPAIR_EVENT_PROGRESS && pSwitch->nSeen++ == pSwitch->nAt)
        SetProcPercRange(pSwitch->hJob, 1000, 2000);
    return 0;
}

} // namespace

TEST(ProgressRange, ARunThatIsGoingTakesTheNewRange)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 10);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    RangeSwitch sw{h, 3, 0, {}};
    SetCallback(h, &SwitchRange, &sw);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    const int32_t nPolled = GetProcPercValue(h);
    Pellicor_Uninit(h);

    const std::vector<LoggedEvent> events = sw.log.Events();
    const std::vector<int64_t> progress = ProgressValues(events);
    ASSERT_GT(progress.size(), 5u);
    for (size_t i = 0; i <= 3; ++i)
        EXPECT_LE(progress[i], 100) << "event " << i;
    // From a later computation on, the values lie in the new range.
    EXPECT_GE(progress.back(), 1000);
    EXPECT_LT(progress.back(), 2000);
    EXPECT_EQ(nPolled, progress.back());
    EXPECT_EQ(events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    EXPECT_EQ(events.back().llValue, 2000);
}

// SPDX-License-Identifier: Zlib
// Whole runs of the job over file objects that fail on purpose: every
// failure ends with its own result code, the source is never changed, and
// the target holds exactly what the run could copy before the failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "FaultyFile.h"
#include "RepairReference.h"
#include "SourceBytes.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

typedef FaultPlan::Range Range;

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stream = StreamPath("ntsc.vob");
        if (m_stream.empty())
            GTEST_SKIP() << "real stream ntsc.vob missing: ffmpeg is needed to make it (scripts/install-deps.sh)";
        m_full = FullRepair(m_stream);
    }

    // Writes src as the source; a target with old bytes and an old time
    // stands beside it unless bNoTarget.
    void MakeFiles(const Bytes &src, bool bNoTarget = false)
    {
        m_src = src;
        WriteBytes(Source(), src);
        if (!bNoTarget) {
            WriteBytes(Target(), m_oldTarget);
            fs::last_write_time(Target(), m_oldTime);
        }
    }

    void TearDown() override
    {
        if (!m_src.empty()) {
            EXPECT_EQ(ReadBytes(Source()), m_src) << "the run changed its source";
        }
    }

    void ExpectTargetUntouched()
    {
        ASSERT_TRUE(fs::exists(Target()));
        EXPECT_EQ(ReadBytes(Target()), m_oldTarget);
        EXPECT_EQ(fs::last_write_time(Target()), m_oldTime);
    }

    fs::path Source() const { return m_dir / "source.vob"; }
    fs::path Target() const { return m_dir / "target.vob"; }

    TempDir m_dir;
    fs::path m_stream;
    Bytes m_full;
    Bytes m_src;
    const Bytes m_oldTarget = Bytes(5000, 0x5A);
    // Whole seconds: every file system keeps them exactly.
    const fs::file_time_type m_oldTime =
        std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(48));
};

TEST_F(FaultInjection, ReadFailureInTheSearchLeavesTheTargetAlone)
{
    struct Case {
        const char *pszName;
        size_t nZeros; // before the stream
        Range bad;
    } cases[] = {
        {"first byte unreadable", 0, {0, 2048}},
        {"second load fails", 300000, {250000, 252048}},
        {"fails exactly where the first load ends", 300000, {204800, 204801}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        MakeFiles(Concat({Zeros(c.nZeros), ReadBytes(m_stream)}));
        FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
        FaultPlan plan;
        plan.vBadReads.push_back(c.bad);
        job.SetSourcePlan(plan);
        const RunResult out = RunJobToEnd(job);
        EXPECT_EQ(out.nRetCode, REPAIR_E_READ_SOURCE) << PellicorRetCodeName(out.nRetCode);
        EXPECT_EQ(out.events.size(), 0u);
        EXPECT_EQ(job.GetTargetObjectsMade(), 0);
        ExpectTargetUntouched();
    }
}

TEST_F(FaultInjection, StopInTheSearchLeavesTheTargetAlone)
{
    // A megabyte of damage read slowly: the search takes five loads of
    // 20 ms each, and the stop comes in the middle of them.
    MakeFiles(Concat({Zeros(1 << 20), ReadBytes(m_stream)}));
    FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
    FaultPlan plan;
    plan.nReadDelayUs = 20000;
    job.SetSourcePlan(plan);
    job.Configure(QuietSettings());
    job.StartRun();
    while (job.GetStats().llSourceSize == 0 && job.IsLive())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(job.IsLive()) << "the search ended before the stop";
    job.Stop();
    EXPECT_EQ(job.GetRetCodeLocked(), REPAIR_E_ABORTED) << PellicorRetCodeName(job.GetRetCodeLocked());
    EXPECT_EQ(job.GetTargetObjectsMade(), 0);
    ExpectTargetUntouched();
}

TEST_F(FaultInjection, ReadFailureInTheCopyKeepsThePacksBeforeIt)
{
    struct Case {
        size_t nZeros; // before the stream
        int64_t llBad; // first unreadable byte
    } cases[] = {
        {0, 50 * 2048 + 5},                         // inside the load the search read
        {0, 204800 + 10},                           // just past it
        {0, 300 * 2048},                            // on a pack boundary
        {0, 300 * 2048 + 777}, {0, 776 * 2048 + 1}, // in the last pack
        {1000, 300 * 2048},                         // packs off the sector grid
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("zeros " + std::to_string(c.nZeros) + ", bad byte " + std::to_string(c.llBad));
        MakeFiles(Concat({Zeros(c.nZeros), ReadBytes(m_stream)}), true);
        FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
        FaultPlan plan;
        plan.vBadReads.push_back(Range{c.llBad, c.llBad + 4096});
        job.SetSourcePlan(plan);
        const RunResult out = RunJobToEnd(job);
        EXPECT_EQ(out.nRetCode, REPAIR_E_READ_SOURCE) << PellicorRetCodeName(out.nRetCode);
        EXPECT_EQ(out.Count(REPAIR_EVENT_DONE), 1u);
        const size_t nPacks = size_t(c.llBad - int64_t(c.nZeros)) / PACK_SIZE;
        Bytes target = ReadBytes(Target());
        EXPECT_EQ(target.size(), nPacks * PACK_SIZE);
        EXPECT_TRUE(IsPrefixOf(target, m_full));
    }
}

TEST_F(FaultInjection, ShortWriteEndsTheCopyAtThatPack)
{
    const int64_t limits[] = {0, 5 * 2048, 40 * 2048 + 100, 3 * 65536 + 1, int64_t(m_full.size()) - 1};
    for (int64_t llLimit : limits) {
        SCOPED_TRACE("target takes " + std::to_string(llLimit) + " bytes");
        MakeFiles(ReadBytes(m_stream), true);
        FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
        FaultPlan plan;
        plan.llWriteLimit = llLimit;
        job.SetTargetPlan(plan);
        const RunResult out = RunJobToEnd(job);
        EXPECT_EQ(out.nRetCode, REPAIR_E_WRITE_TARGET) << PellicorRetCodeName(out.nRetCode);
        EXPECT_EQ(out.Count(REPAIR_EVENT_DONE), 1u);
        EXPECT_NE(out.diagnostics.find("write     ----------------    leave\n"), std::string::npos);
        EXPECT_EQ(job.GetStats().llPacksWritten, llLimit / PACK_SIZE);
        Bytes target = ReadBytes(Target());
        EXPECT_EQ(int64_t(target.size()), llLimit);
        EXPECT_TRUE(IsPrefixOf(target, m_full, true));
    }
}

TEST_F(FaultInjection, FailingCloseOfTheTargetIsAWriteFailure)
{
    MakeFiles(ReadBytes(m_stream), true);
    FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
    FaultPlan plan;
    plan.bFailClose = true;
    job.SetTargetPlan(plan);
    const RunResult out = RunJobToEnd(job);
    EXPECT_EQ(out.nRetCode, REPAIR_E_WRITE_TARGET) << PellicorRetCodeName(out.nRetCode);
    EXPECT_EQ(out.Count(REPAIR_EVENT_DONE), 1u);
}

TEST_F(FaultInjection, FailingCloseOfTheSourceLosesNothing)
{
    MakeFiles(ReadBytes(m_stream), true);
    FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
    FaultPlan plan;
    plan.bFailClose = true;
    job.SetSourcePlan(plan);
    const RunResult out = RunJobToEnd(job);
    EXPECT_EQ(out.nRetCode, REPAIR_OK) << PellicorRetCodeName(out.nRetCode);
    EXPECT_EQ(ReadBytes(Target()), m_full);
}

// What rescue reading makes of the stream: in each sector that a bad range
// touches, the bytes from the first unreadable one to the end of the sector
// read as zeros.
Bytes ZeroedAsRescued(Bytes stream, const std::vector<Range> &bad)
{
    const int64_t S = RESCUE_SECTOR_SIZE;
    for (const Range &r : bad)
        for (int64_t llSector = r.llBegin - r.llBegin % S; llSector < r.llEnd; llSector += S)
            for (int64_t i = std::max(llSector, r.llBegin); i < llSector + S; ++i)
                stream[size_t(i)] = 0;
    return stream;
}

TEST_F(FaultInjection, RescueReadingPassesOverUnreadableSectors)
{
    const int64_t S = RESCUE_SECTOR_SIZE;
    struct Case {
        const char *pszName;
        std::vector<Range> bad;
        // Each area: its first byte and its sectors.
        std::vector<std::pair<int64_t, int64_t>> unreadable;
        int nPacksLost; // packs whose zeros break the pack rule
    } cases[] = {
        {"first sector", {{0, S}}, {{0, 1}}, 1},
        {"inside the load the search reads", {{10 * S, 11 * S}}, {{10 * S, 1}}, 1},
        {"three in a row", {{300 * S, 303 * S}}, {{300 * S, 3}}, 3},
        // Pack 300 is one video packet: zeros in its payload keep it whole.
        {"payload of one sector", {{300 * S + 100, 300 * S + 200}}, {{300 * S, 1}}, 0},
        {"two apart", {{120 * S, 121 * S}, {500 * S, 502 * S}}, {{120 * S, 1}, {500 * S, 2}}, 3},
        {"last sector", {{776 * S, 777 * S}}, {{776 * S, 1}}, 1},
    };
    const Bytes stream = ReadBytes(m_stream);
    ASSERT_EQ(stream.size(), size_t(777 * S)) << "the cases are laid out for ntsc.vob of 777 packs";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // The expected target is the library's own repair of the stream as
        // the rescue reads it, with no read failing.
        TempDir refDir;
        WriteBytes(refDir / "zeroed.vob", ZeroedAsRescued(stream, c.bad));
        const Bytes expected = FullRepair(refDir / "zeroed.vob");
        ASSERT_EQ(expected.size(), m_full.size() - size_t(c.nPacksLost) * PACK_SIZE);

        MakeFiles(stream, true);
        FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
        FaultPlan plan;
        plan.vBadReads = c.bad;
        job.SetSourcePlan(plan);
        job.SetRescueMode(true);
        const RunResult out = RunJobToEnd(job);
        EXPECT_EQ(out.nRetCode, REPAIR_OK) << PellicorRetCodeName(out.nRetCode);
        EXPECT_EQ(ReadBytes(Target()), expected);
        const std::vector<RescueArea> &got = job.GetRescueAreas();
        ASSERT_EQ(got.size(), c.unreadable.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].llOffset, c.unreadable[i].first) << "area " << i;
            EXPECT_EQ(got[i].llLength, c.unreadable[i].second * S) << "area " << i;
        }
    }
}

TEST_F(FaultInjection, StopDuringRescueRetriesWaitsForOneSectorAtMost)
{
    MakeFiles(ReadBytes(m_stream), true);
    FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
    job.Configure(QuietSettings());
    std::atomic<int64_t> llRetries{0};
    FaultPlan plan;
    plan.vBadReads.push_back(Range{100 * 2048, 700 * 2048});
    plan.nReadAtDelayUs = 2000;
    plan.pllReadAts = &llRetries;
    job.SetSourcePlan(plan);
    job.SetRescueMode(true);
    job.StartRun();
    WaitFor([&] { return llRetries.load() >= 5; });
    // The polled progress moves while the sectors are retried.
    const int32_t nProgress = job.GetProgress();
    WaitFor([&] { return llRetries.load() >= 10; });
    EXPECT_GT(job.GetProgress(), nProgress);
    const int64_t llAtStop = llRetries.load();
    job.Stop();
    EXPECT_LE(llRetries.load() - llAtStop, 1) << "retries went on after the stop";
    EXPECT_EQ(CodeName(job.GetRetCodeLocked()), CodeName(REPAIR_E_ABORTED));
}

TEST_F(FaultInjection, RescueTriesEachBadSectorOnceMoreForEachRetry)
{
    const int64_t S = RESCUE_SECTOR_SIZE;
    const Bytes stream = ReadBytes(m_stream);
    int64_t llReadsWithoutRetries = 0;
    for (int nRetries : {0, 1, 3}) {
        SCOPED_TRACE(nRetries);
        MakeFiles(stream, true);
        FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
        std::atomic<int64_t> llReadAts{0};
        FaultPlan plan;
        plan.vBadReads.push_back(Range{300 * S, 303 * S});
        plan.pllReadAts = &llReadAts;
        job.SetSourcePlan(plan);
        job.SetRescueMode(true);
        PellicorExtSettings settings = QuietSettings();
        settings.nRescueRetries = nRetries;
        const RunResult out = RunJobToEnd(job, settings);
        EXPECT_EQ(out.nRetCode, REPAIR_OK) << PellicorRetCodeName(out.nRetCode);
        // The passes read every sector around the bad ones once; only the
        // retries read the three bad ones again, and the copy, rereading
        // what the search read, tries none of them anew.
        if (nRetries == 0)
            llReadsWithoutRetries = llReadAts.load();
        EXPECT_EQ(llReadAts.load() - llReadsWithoutRetries, 3 * nRetries);
        const std::vector<RescueArea> &areas = job.GetRescueAreas();
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].llOffset, 300 * S);
        EXPECT_EQ(areas[0].llLength, 3 * S);
        EXPECT_EQ(areas[0].cStatus, '-');
    }
}

TEST_F(FaultInjection, WithoutRescueTheSameSectorsFailTheRun)
{
    MakeFiles(ReadBytes(m_stream), true);
    FaultyRepair job(ToLibraryPath(Source()).c_str(), ToLibraryPath(Target()).c_str());
    FaultPlan plan;
    plan.vBadReads.push_back(Range{300 * 2048, 301 * 2048});
    job.SetSourcePlan(plan);
    const RunResult out = RunJobToEnd(job);
    EXPECT_EQ(out.nRetCode, REPAIR_E_READ_SOURCE);
    EXPECT_TRUE(job.GetRescueAreas().empty());
}

} // namespace

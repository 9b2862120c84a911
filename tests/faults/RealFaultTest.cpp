// SPDX-License-Identifier: Zlib
// Failures the file system itself produces: a full device, a target that
// cannot be created, a source cut short or removed while it is read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "RepairReference.h"
#include "TestSeed.h"
#include "api/PellicorExt.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace pellicor;
using namespace pellicor::test;

namespace {

// A target path under a regular file: no process, root included, can
// create it.
TEST(RealFaults, TargetUnderARegularFileCannotBeOpened)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    // A regular file stands where the target path needs a folder, so the open fails on the path
    // itself and not on permissions.
    WriteBytes(dir / "plain.bin", Bytes(10, 1));
    RunResult r = RepairFile(ntsc, dir / "plain.bin" / "out.vob");
    EXPECT_EQ(r.nRetCode, REPAIR_E_OPEN_TARGET) << PellicorRetCodeName(r.nRetCode);
    EXPECT_TRUE(r.events.empty());
    // The failed open must leave the file in the way untouched.
    EXPECT_EQ(ReadBytes(dir / "plain.bin"), Bytes(10, 1));
}

#ifndef _WIN32
TEST(RealFaults, TargetOnAFullDevice)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    const Bytes before = ReadBytes(ntsc);
    RunResult r = RepairFile(ntsc, fs::path("/dev/full"));
    EXPECT_EQ(r.nRetCode, REPAIR_E_WRITE_TARGET) << PellicorRetCodeName(r.nRetCode);
    // Must stop the test on an empty list, because back() on the next line needs at least one
    // event.
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    EXPECT_NE(r.diagnostics.find("write     ----------------    leave\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(ntsc), before);
}

TEST(RealFaults, TargetInAFolderWithoutWritePermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; TargetUnderARegularFileCannotBeOpened covers root";
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    fs::create_directory(dir / "locked");
    // Read and search stay allowed, so the folder can be entered and listed; only creating an
    // entry in it is refused.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    RunResult r = RepairFile(ntsc, dir / "locked" / "out.vob");
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(r.nRetCode, REPAIR_E_OPEN_TARGET) << PellicorRetCodeName(r.nRetCode);
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
}

// Starts a job and waits until its worker has the source open.
PELLICOR_HANDLE StartAndWaitForOpen(const fs::path &src, const fs::path &dst)
{
    PELLICOR_HANDLE h = NewQuietJob(src, dst);
    if (!h)
        return h;
    StartRepair(h);
    // A non-zero source size is the sign that the source is open. The second condition ends the
    // wait for a run that finishes with the size still 0, which would otherwise spin here forever.
    // The caller may therefore get back a job whose run is already over, and has to check for that
    // itself.
    while (PellicorExt_GetStats(h).llSourceSize == 0 && !PellicorExt_HasRunEnded(h))
        std::this_thread::yield();
    return h;
}

// Each round cuts a fresh copy of the source to a random length at a random moment of the run,
// then compares the target with the repair of the uncut master. A round may end with no cell and
// no target, or with REPAIR_OK and a target that is a prefix of the full repair.
TEST(RealFaults, SourceCutShortWhileRead)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path master = ConcatStream(ntsc, 8, dir / "master.vob");
    const Bytes full = FullRepair(master);
    const int64_t llSize = int64_t(fs::file_size(master));
    std::mt19937_64 rng(TestSeed());
    int nCutWhileLive = 0;
    for (int i = 0; i < ScaledCount(20, 8, 4); ++i) {
        const fs::path src = dir / "src.vob", dst = dir / "dst.vob";
        // The round before left src truncated, so it is restored from the master, and the old
        // target is removed so that it cannot pass for this round's.
        fs::copy_file(master, src, fs::copy_options::overwrite_existing);
        fs::remove(dst);
        // Both ends are included: 0 empties the source and llSize leaves it whole.
        const int64_t llCut = std::uniform_int_distribution<int64_t>(0, llSize)(rng);
        const int nDelayUs = std::uniform_int_distribution<int>(0, 8000)(rng);
        PELLICOR_HANDLE h = StartAndWaitForOpen(src, dst);
        ASSERT_NE(h, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(nDelayUs));
        // Sampled just before the cut, so it is a close count and not an exact one, as the run can
        // still end in between. It feeds only the printed summary, never a check.
        nCutWhileLive += !PellicorExt_HasRunEnded(h) ? 1 : 0;
        fs::resize_file(src, uintmax_t(llCut));
        const int32_t nCode = FinishRun(h);
        // Read while the handle still exists; the next call gives the job up.
        const PellicorExtStats stats = PellicorExt_GetStats(h);
        Pellicor_Uninit(h);
        SCOPED_TRACE("cut to " + std::to_string(llCut) + " after " + std::to_string(nDelayUs) + " us");
        // The end of a file is a quiet end, however early it comes; a cut
        // before any cell was seen leaves no cell.
        const Bytes target = ReadIfExists(dst);
        if (nCode == REPAIR_E_NO_CELL) {
            EXPECT_FALSE(fs::exists(dst));
            continue;
        }
        ASSERT_EQ(nCode, REPAIR_OK) << PellicorRetCodeName(nCode);
        EXPECT_TRUE(IsPrefixOf(target, full));
        // The division rounds the cut down to whole packs: a cut three and a half packs in demands
        // at least three. The target may be longer, since the worker may have read past that point
        // before the cut.
        EXPECT_GE(int64_t(target.size()), llCut / PACK_SIZE * PACK_SIZE) << "packs below the cut were lost";
        EXPECT_EQ(int64_t(target.size()), stats.llPacksWritten * PACK_SIZE);
    }
    std::printf("source cut while the run was live: %d times\n", nCutWhileLive);
}

// On POSIX systems removing a file takes away its name only, and the data lives on while a
// descriptor is open. The wait for the open therefore has to come before the removal, or the run
// would find no source.
TEST(RealFaults, SourceRemovedWhileReadStaysReadable)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path master = ConcatStream(ntsc, 8, dir / "master.vob");
    const Bytes full = FullRepair(master);
    const fs::path src = dir / "src.vob", dst = dir / "dst.vob";
    fs::copy_file(master, src);
    PELLICOR_HANDLE h = StartAndWaitForOpen(src, dst);
    ASSERT_NE(h, nullptr);
    const bool bLive = !PellicorExt_HasRunEnded(h);
    fs::remove(src);
    EXPECT_EQ(CodeName(FinishRun(h)), CodeName(REPAIR_OK));
    Pellicor_Uninit(h);
    // If the run was over before the removal, the test has shown nothing about an open source, so
    // it reports a skip and not a pass. The return code has been checked by then in both cases.
    if (!bLive)
        GTEST_SKIP() << "the run ended before the source could be removed";
    EXPECT_EQ(ReadBytes(dst), full);
}
#endif

} // namespace

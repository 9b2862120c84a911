// SPDX-License-Identifier: Zlib
// Where the clock of a repair starts: measured against 0 (the default, as
// always) or kept at the first pack's own SCR, so that a later part of a
// title set repaired on its own comes out as it went in and still joins
// the parts around it. Jumps after the first pack are re-stamped in both.
#include <gtest/gtest.h>

#include "JobRun.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "TestFiles.h"

using namespace pellicor::test;

namespace {

struct Repaired {
    Bytes bytes;
    int64_t llDiscontinuities;
};

// Repairs src through the paths with the given clock mode (-1: not set).
Repaired RepairWithClock(const TempDir &dir, const Bytes &src, int nMode)
{
    WriteBytes(dir / "in.vob", src);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    EXPECT_NE(h, nullptr);
    PellicorExtSettings settings = QuietSettings();
    if (nMode >= 0) {
        settings.nClockStart = nMode;
        PellicorExt_Configure(h, &settings);
    }
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    Repaired r{ReadBytes(dir / "out.vob"), PellicorExt_GetStats(h).llDiscontinuities};
    Pellicor_Uninit(h);
    return r;
}

const int kKeep = PELLICOR_EXT_CLOCK_KEEP;
const int kZero = PELLICOR_EXT_CLOCK_FROM_ZERO;

} // namespace

TEST(ClockStart, FirstPackIsMeasuredAgainstZeroUnlessTheClockIsKept)
{
    const Bytes late = CleanStream(40, 900000);
    const Bytes early = CleanStream(40, 500);
    const Bytes lateThenBack = Concat({CleanStream(20, 900000), CleanStream(20, 1000)});
    const Bytes lateThenAhead = Concat({CleanStream(20, 900000), CleanStream(20, 5000000)});
    struct Case {
        const char *pszName;
        const Bytes &src;
        int nMode;
        int64_t llJumps;
        bool bUnchanged;
    } cases[] = {
        {"late start, default", late, -1, 1, false},
        {"late start, from zero", late, kZero, 1, false},
        {"late start, an unknown mode is from zero", late, 7, 1, false},
        {"late start, kept", late, kKeep, 0, true},
        {"start within a second, from zero", early, kZero, 0, true},
        {"start within a second, kept", early, kKeep, 0, true},
        {"late start then back, from zero", lateThenBack, kZero, 2, false},
        {"late start then back, kept", lateThenBack, kKeep, 1, false},
        {"late start then far ahead, kept", lateThenAhead, kKeep, 1, false},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const Repaired r = RepairWithClock(dir, c.src, c.nMode);
        EXPECT_EQ(r.llDiscontinuities, c.llJumps);
        ASSERT_EQ(r.bytes.size(), c.src.size());
        EXPECT_EQ(r.bytes == c.src, c.bUnchanged);
        // Kept, the first pack always comes out as it went in.
        if (c.nMode == kKeep) {
            EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.begin() + 2048, c.src.begin()));
        }
    }
}

TEST(ClockStart, KeptClockRepairsOfThePartsJoinAsTheWholeDoes)
{
    // A clean stream cut in three at pack boundaries, the later parts
    // starting seconds in: each part repaired alone with the clock kept
    // comes out unchanged, so the parts joined are the whole again.
    const Bytes whole = CleanStream(900, 2000, 1000);
    const size_t nCut1 = 2048 * 250, nCut2 = 2048 * 613;
    const Bytes parts[] = {Bytes(whole.begin(), whole.begin() + nCut1),
                           Bytes(whole.begin() + nCut1, whole.begin() + nCut2),
                           Bytes(whole.begin() + nCut2, whole.end())};
    TempDir dir;
    Bytes joined;
    for (const Bytes &part : parts) {
        const Repaired r = RepairWithClock(dir, part, kKeep);
        EXPECT_EQ(r.llDiscontinuities, 0);
        joined.insert(joined.end(), r.bytes.begin(), r.bytes.end());
    }
    EXPECT_TRUE(joined == whole);
    // The default measures the later parts against 0: they no longer join.
    EXPECT_FALSE(RepairWithClock(dir, parts[1], kZero).bytes == parts[1]);
}

TEST(ClockStart, TheModeHoldsForLaterRunsUntilSetBack)
{
    TempDir dir;
    const Bytes late = CleanStream(30, 900000);
    WriteBytes(dir / "in.vob", late);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    const int modes[] = {kKeep, -1, kZero};
    const int64_t jumps[] = {0, 0, 1};
    PellicorExtSettings settings = QuietSettings();
    for (int i = 0; i < 3; ++i) {
        if (modes[i] >= 0) {
            settings.nClockStart = modes[i];
            PellicorExt_Configure(h, &settings);
        }
        EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
        EXPECT_EQ(PellicorExt_GetStats(h).llDiscontinuities, jumps[i]) << "run " << i;
    }
    Pellicor_Uninit(h);
}

// SPDX-License-Identifier: Zlib
// Where the clock of a repair starts: measured against 0 (the default, as
// always) or kept at the first pack's own SCR, so that a later part of a
// title set repaired on its own comes out as it went in and still joins
// the parts around it. Jumps after the first pack are re-stamped in both,
// but for the clock a new VOB of the disc starts, when that is kept.
#include <gtest/gtest.h>

#include "JobRun.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "TestFiles.h"
#include "TitleFixture.h"

using namespace pellicor::test;

namespace {

struct Repaired {
    Bytes bytes;
    int64_t llDiscontinuities;
};

// Repairs src through the paths with the given clock mode (-1: not set).
Repaired RepairWithClock(const TempDir &dir, const Bytes &src, int nMode, bool bKeepVobClocks = false)
{
    WriteBytes(dir / "in.vob", src);
    PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
    EXPECT_NE(h, nullptr);
    PellicorExtSettings settings = QuietSettings();
    if (nMode >= 0) {
        settings.nClockStart = nMode;
        settings.bKeepVobClocks = bKeepVobClocks;
        PellicorExt_Configure(h, &settings);
    }
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    Repaired r{ReadBytes(dir / "out.vob"), PellicorExt_GetStats(h).llDiscontinuities};
    Pellicor_Uninit(h);
    return r;
}

const int kKeep = PELLICOR_EXT_CLOCK_KEEP;
const int kZero = PELLICOR_EXT_CLOCK_FROM_ZERO;

// The pack at which title 2 begins: the first whose SCR is 0 after the
// first pack.
size_t SecondTitlePack(const Bytes &set)
{
    for (size_t k = 1; k * 2048 < set.size(); ++k) {
        const uint8_t *p = set.data() + k * 2048;
        if (p[4] == 0x44 && p[5] == 0 && p[6] == 0x04 && p[7] == 0 && p[8] == 0x04)
            return k;
    }
    return 0;
}

// A title set of two titles, authored by dvdauthor: each title is a VOB of
// its own whose clock starts again from 0.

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

TEST(ClockStart, KeptVobClocksKeepTheSecondTitlesOwnClockAndReStampEveryOtherJump)
{
    SKIP_WITHOUT_TITLES();
    const fs::path path = TitlesDir() / "two" / "VIDEO_TS" / "VTS_01_1.VOB";
    if (!fs::exists(path))
        GTEST_SKIP() << path << " missing (make-titles.sh)";
    const Bytes set = ReadBytes(path);
    const size_t nTitle2 = SecondTitlePack(set);
    ASSERT_GT(nTitle2, 100u);
    const Bytes second(set.begin() + std::ptrdiff_t(nTitle2 * 2048), set.end());

    // Title 1 loses two seconds from its middle: a jump ahead of its own.
    const size_t nCut = nTitle2 / 3, nCutLen = nTitle2 / 3;
    Bytes cut(set.begin(), set.begin() + std::ptrdiff_t(nCut * 2048));
    cut.insert(cut.end(), set.begin() + std::ptrdiff_t((nCut + nCutLen) * 2048), set.end());

    TempDir dir;
    // The default re-stamps title 2 onto title 1's clock.
    const Repaired plain = RepairWithClock(dir, set, kKeep);
    EXPECT_EQ(plain.llDiscontinuities, 1);
    EXPECT_TRUE(std::equal(plain.bytes.begin(), plain.bytes.begin() + std::ptrdiff_t(nTitle2 * 2048), set.begin()));
    EXPECT_FALSE(Bytes(plain.bytes.begin() + std::ptrdiff_t(nTitle2 * 2048), plain.bytes.end()) == second);

    // Kept, the undamaged set comes out byte for byte.
    const Repaired kept = RepairWithClock(dir, set, kKeep, true);
    EXPECT_EQ(kept.llDiscontinuities, 0);
    EXPECT_TRUE(kept.bytes == set);

    // The cut is re-stamped, title 2 still keeps its own clock.
    const Repaired damaged = RepairWithClock(dir, cut, kKeep, true);
    EXPECT_EQ(damaged.llDiscontinuities, 1);
    ASSERT_EQ(damaged.bytes.size(), cut.size());
    EXPECT_FALSE(damaged.bytes == cut);
    EXPECT_TRUE(Bytes(damaged.bytes.end() - std::ptrdiff_t(second.size()), damaged.bytes.end()) == second);
}

// SPDX-License-Identifier: Zlib
// Clock plausibility: the clock fields a damaged pack may carry are doubted
// before the re-stamping of the plain copy uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobRun.h"
#include "PackBuilder.h"
#include "SourceBytes.h"
#include "repair/PackLayout.h"
#include "repair/Restamp.h"
#include "repair/salvage/ClockGuard.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

// One video packet, with a PTS (and a DTS) unless pts < 0.
Bytes Pack(int64_t llScr, int64_t llPts = -1, int64_t llDts = -1, int32_t nRate = 25200)
{
    return PackBuilder().Scr(llScr).MuxRate(nRate).Pes(0xE0, llPts, llDts, 10, 900).Build();
}

// Keeps each pack in turn, with the next one as its neighbour and every
// pack after it in view; the packs come back re-stamped.
std::vector<GuardReport> KeepAll(ClockGuard &g, std::vector<Bytes> &packs)
{
    Bytes all;
    for (const Bytes &p : packs)
        all.insert(all.end(), p.begin(), p.end());
    std::vector<GuardReport> v;
    for (size_t i = 0; i < packs.size(); ++i) {
        uint8_t *p = &all[i * 2048];
        const uint8_t *pNext = i + 1 < packs.size() ? p + 2048 : nullptr;
        v.push_back(g.Keep(p, pNext, p, int32_t(all.size() - i * 2048)));
        packs[i].assign(p, p + 2048);
    }
    return v;
}

int64_t PtsOf(const Bytes &p)
{
    return ReadTimeStamp(&p[14 + 9]);
}

TEST(ClockGuard, SetsAnScrOutOfOrderWithAgreeingNeighboursToFollowTheOneBefore)
{
    // Pack 2's SCR lost a high bit; packs 1 and 3 agree, one pack apart or
    // as far as a muxer's start leaves them (0.46 s).
    for (int64_t llGap : {int64_t(0), int64_t(41205)}) {
        for (int64_t llDamaged : {int64_t(1000292) + (int64_t(1) << 30), int64_t(1000292) - (int64_t(1) << 19)}) {
            SCOPED_TRACE(std::to_string(llGap) + ", " + std::to_string(llDamaged));
            std::vector<Bytes> packs = {Pack(1000000), Pack(1000146), Pack(llDamaged), Pack(1000438 + llGap),
                                        Pack(1000584 + llGap)};
            ClockGuard g;
            const std::vector<GuardReport> r = KeepAll(g, packs);
            // The first pack starts the clock, as the plain copy has it; no
            // other discontinuity, and the offset stays.
            EXPECT_TRUE(r[0].bDiscontinuity);
            const int64_t llOffset = g.Offset();
            for (size_t i = 1; i < packs.size(); ++i) {
                EXPECT_FALSE(r[i].bDiscontinuity) << i;
                EXPECT_EQ(r[i].bScrCorrected, i == 2) << i;
                EXPECT_EQ(ReadScr(packs[i].data()), 1000000 + 146 * int64_t(i) + (i > 2 ? llGap : 0) + llOffset);
            }
        }
    }
}

TEST(ClockGuard, TakesAJumpThatTheNextPackConfirmsForANewClock)
{
    // Packs 3 and 4 agree with each other, not with pack 1: a real jump.
    std::vector<Bytes> packs = {Pack(1000000), Pack(1000146), Pack(5000000), Pack(5000146)};
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    EXPECT_TRUE(r[2].bDiscontinuity);
    EXPECT_FALSE(r[2].bScrCorrected);
    EXPECT_EQ(ReadScr(packs[2].data()) - ReadScr(packs[1].data()), 147);
    EXPECT_EQ(ReadScr(packs[3].data()) - ReadScr(packs[2].data()), 146);
}

TEST(ClockGuard, TimesADiscontinuityByTheStreamsRateNotABrokenOne)
{
    // The pack before the jump says 50 bytes a second: one pack would last
    // 41 seconds.
    std::vector<Bytes> packs = {Pack(1000000), Pack(1000146, -1, -1, 1), Pack(3000), Pack(3146)};
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    EXPECT_TRUE(r[1].bRateRestored);
    EXPECT_EQ(ReadMuxRate(packs[1].data()), 25200);
    EXPECT_TRUE(r[2].bDiscontinuity);
    EXPECT_EQ(ReadScr(packs[2].data()) - ReadScr(packs[1].data()), PackDuration(25200) + 1);
}

TEST(ClockGuard, DropsStampsFarFromTheirScrAndKeepsThePacketChain)
{
    // The PTS 20 s after the SCR; then the DTS alone 3 s before it.
    std::vector<Bytes> packs = {Pack(900000, 945000, 942000), Pack(900146, 2700000, 942000),
                                Pack(900292, 948000, 600000), Pack(900438)};
    const std::vector<Bytes> before = packs;
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    EXPECT_EQ(r[0].nStampsDropped, 0);
    EXPECT_EQ(r[1].nStampsDropped, 2);
    EXPECT_EQ(r[2].nStampsDropped, 1);
    for (size_t i = 0; i < packs.size(); ++i)
        EXPECT_TRUE(IsValidPack(packs[i].data()));
    // Flags and the freed bytes, which are stuffing now; the header's
    // length and the payload as they were.
    const uint8_t *p1 = &packs[1][14], *p2 = &packs[2][14];
    EXPECT_EQ(p1[7] >> 6, 0);
    EXPECT_EQ(p1[8], 10);
    EXPECT_EQ(Bytes(p1 + 9, p1 + 19), Bytes(10, 0xFF));
    EXPECT_EQ(p2[7] >> 6, 2);
    EXPECT_EQ(p2[9] >> 4, 2) << "a PTS on its own has the prefix 0010";
    EXPECT_EQ(Bytes(p2 + 14, p2 + 19), Bytes(5, 0xFF));
    EXPECT_EQ(ReadTimeStamp(p2 + 9) - g.Offset(), 948000);
    EXPECT_EQ(Bytes(packs[2].begin() + 33, packs[2].end()), Bytes(before[2].begin() + 33, before[2].end()));
}

TEST(ClockGuard, AlignsTheFirstStampAfterAJumpToTheLastFrameBeforeIt)
{
    // Clip one's last frame 0.8 s after its last SCR, a frame each 3003;
    // clip two's first 0.1 s after its SCR. Following the SCR alone would
    // put that frame before the last one.
    std::vector<Bytes> packs = {
        Pack(1930000, 1999289, 1999289), Pack(1930146, 2002292, 2002292), Pack(1930292), Pack(0, 9000, 9000), Pack(146),
        Pack(292, 12003, 12003)};
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    ASSERT_TRUE(r[3].bDiscontinuity);
    EXPECT_TRUE(r[3].bJoinAligned);
    // The first frame after the jump is one frame after the last before it.
    EXPECT_EQ(PtsOf(packs[3]) - PtsOf(packs[1]), 3003);
    EXPECT_EQ(PtsOf(packs[5]) - PtsOf(packs[3]), 3003);
    // The SCR still runs on without a jump of its own.
    const int64_t llStep = ReadScr(packs[3].data()) - ReadScr(packs[2].data());
    EXPECT_EQ(llStep, 2002292 + 3003 - 9000 - 1930292);
    EXPECT_LE(llStep, SCR_JUMP_LIMIT);
}

TEST(ClockGuard, HoldsTheScrBackWhereTheStampsGoBackOfTheNewClipsPreload)
{
    // Clip one's last frame 0.1 s after its last SCR, clip two's first
    // 0.3 s after its SCR: following the SCR would leave 0.2 s without
    // pictures. The stamps go back of it, and the SCR, which cannot, runs
    // at the mux rate until clip two's own catches it up.
    std::vector<Bytes> packs = {Pack(1000000, 1009000, 1006000), Pack(1000146, 1012003, 1009003), Pack(0, 27000, 24000),
                                Pack(146), Pack(60000)};
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    ASSERT_TRUE(r[2].bDiscontinuity);
    EXPECT_TRUE(r[2].bJoinAligned);
    EXPECT_EQ(PtsOf(packs[2]) - PtsOf(packs[1]), 3003);
    EXPECT_EQ(ReadScr(packs[2].data()) - ReadScr(packs[1].data()), 146);
    EXPECT_EQ(ReadScr(packs[3].data()) - ReadScr(packs[2].data()), 146);
    EXPECT_EQ(ReadScr(packs[4].data()) - 60000, PtsOf(packs[2]) - 27000) << "caught up";
    EXPECT_FALSE(r[4].bDiscontinuity);
}

TEST(ClockGuard, NeverLetsTheScrJumpMoreThanASecondForTheStamps)
{
    // Clip two's first frame right at its SCR, clip one's last 0.8 s after its
    // last SCR and the frames 0.5 s apart: the stamps would want 1.3 s.
    std::vector<Bytes> packs = {Pack(1000000, 1027000, 1027000), Pack(1000146, 1072000, 1072000), Pack(0, 0, 0),
                                Pack(146)};
    ClockGuard g;
    const std::vector<GuardReport> r = KeepAll(g, packs);
    ASSERT_TRUE(r[2].bJoinAligned);
    EXPECT_EQ(ReadScr(packs[2].data()) - ReadScr(packs[1].data()), SCR_JUMP_LIMIT);
}

} // namespace

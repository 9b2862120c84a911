// SPDX-License-Identifier: Zlib
// After a gap, the bytes before an AC-3 stream's first whole frame cut back
// to what the frame torn by the gap lacks: the pack stays valid, its time
// stamp and its other packets stay.
#include <gtest/gtest.h>

#include <cstring>

#include "PackBuilder.h"
#include "repair/PackLayout.h"
#include "repair/salvage/GapResync.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

const int kPayload = 600;
const int kFrame = 320;         // an AC-3 frame of 160 kbit/s at 48 kHz
const int kData = kPayload - 4; // AC-3 bytes in a packet, after the substream header
// What the last frame of a packet whose first frame starts at once lacks.
const int kLeft = 2 * kFrame - kData;

// A video packet with PTS and DTS, then an AC-3 packet with a PTS whose
// first frame begins nFrame bytes after the substream header (with its
// sync word, and the frames after it, when bSync), then padding.
struct Pack {
    Bytes bytes;
    size_t nVideo; // the head of each packet
    size_t nAudio;
};

Pack Build(int nFrame, bool bSync = true)
{
    PackBuilder b;
    b.Scr(900000).Pes(0xE0, 930000, 927000, 10, kPayload);
    b.Pes(0xBD, 931000, -1, 5, kPayload);
    Pack pack = {b.Build(), 14, 14 + 6 + 3 + 10 + kPayload};
    uint8_t *a = &pack.bytes[pack.nAudio + 6 + 3 + 5];
    a[0] = 0x80; // AC-3, substream 0
    a[1] = 1;
    a[2] = uint8_t((nFrame + 1) >> 8);
    a[3] = uint8_t(nFrame + 1);
    for (int at = nFrame; bSync && at + 5 <= kData; at += kFrame)
        std::memcpy(a + 4 + at, "\x0B\x77\x00\x00\x0A", 5);
    return pack;
}

struct FitCase {
    const char *pszName;
    bool bGap;
    int nFrame;     // offset of the first frame after the gap
    bool bSync;     // a frame begins there
    int nExpectCut; // bytes cut before it
};

class GapResyncTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(GapResyncTest, EndsTheTornFrameWhereTheNextBegins)
{
    const FitCase &c = GetParam();
    GapResync resync;
    FrameCut aCuts[GapResync::MAX_CUTS];
    Bytes first = Build(0).bytes;
    ASSERT_EQ(resync.Trim(first.data(), aCuts), 0);
    if (c.bGap)
        resync.MarkGap();

    const Pack pack = Build(c.nFrame, c.bSync);
    Bytes p = pack.bytes;
    ASSERT_EQ(resync.Trim(p.data(), aCuts), c.nExpectCut > 0 ? 1 : 0);
    if (c.nExpectCut == 0) {
        EXPECT_TRUE(p == pack.bytes);
        return;
    }
    EXPECT_EQ(aCuts[0].nAt, int32_t(pack.nAudio + 6 + 3 + 5 + 4));
    EXPECT_EQ(aCuts[0].nLen, c.nExpectCut);
    ASSERT_TRUE(IsValidPack(p.data()));
    // The pack header, the video packet and the audio packet's PES header
    // as they were; the torn frame's tail as long as it lacks, then the
    // frame.
    const size_t nAudioData = pack.nAudio + 6 + 3 + 5 + 4;
    EXPECT_EQ(0, std::memcmp(p.data(), pack.bytes.data(), pack.nAudio));
    EXPECT_EQ(0, std::memcmp(&p[pack.nAudio + 6], &pack.bytes[pack.nAudio + 6], 3 + 5 + 2));
    EXPECT_EQ(p[pack.nAudio + 4] << 8 | p[pack.nAudio + 5], 3 + 5 + kPayload - c.nExpectCut);
    const uint8_t *a = &p[nAudioData - 4];
    EXPECT_EQ(a[2] << 8 | a[3], kLeft + 1);
    EXPECT_EQ(0, std::memcmp(a + 4 + kLeft, "\x0B\x77", 2));
    EXPECT_EQ(0, std::memcmp(a + 4 + kLeft, &pack.bytes[nAudioData + size_t(c.nFrame)], size_t(kData - c.nFrame)));

    // Picked up: the stream's next packet passes as it is.
    Bytes next = Build(c.nFrame, c.bSync).bytes;
    EXPECT_EQ(resync.Trim(next.data(), aCuts), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapResyncTest,
                         ::testing::Values(FitCase{"MoreThanItLacksCut", true, 100, true, 100 - kLeft},
                                           FitCase{"AsManyAsItLacksKept", true, kLeft, true, 0},
                                           FitCase{"FewerThanItLacksKept", true, kLeft - 20, true, 0},
                                           FitCase{"PointerOffAFrameTrustedNot", true, 100, false, 0},
                                           FitCase{"WithoutAGapKept", false, 100, true, 0}),
                         [](const ::testing::TestParamInfo<FitCase> &info) { return info.param.pszName; });

} // namespace

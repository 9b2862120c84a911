// SPDX-License-Identifier: Zlib
// The 2048-byte lattice: a damaged slot still shaped like a pack is rebuilt
// into the pack it was, and a slot of zeros or garbage is not.
#include <gtest/gtest.h>

#include <functional>

#include "JobRun.h"
#include "PackBuilder.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "repair/PackLayout.h"
#include "repair/salvage/SlotRebuild.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

const int64_t kScr = 1000146;

// An audio packet with a PTS and a video packet with PTS and DTS that ends
// the pack.
Bytes Original()
{
    PackBuilder b;
    b.Scr(kScr).Pes(0xC0, 1040000, -1, 5, 400);
    b.Pes(0xE0, 1050000, 1047000, 10, uint16_t(2048 - b.Size() - 6 - 3 - 10));
    return b.Build();
}

// The neighbours' view: the SCR lies between 1000000 and 1000292.
const SlotClock kClock = {1000000, 1000292, kScr, 25200};

// Offsets in Original(): the audio packet's head at 14, its PES header at
// 20, its PTS at 23; the video packet's head at 14 + 6 + 3 + 5 + 400.
const int kAudio = 14, kVideo = 14 + 6 + 3 + 5 + 400;

struct RebuildCase {
    const char *pszName;
    std::function<void(Bytes &)> damage;
};

void SetLength(Bytes &p, int nHead, int nLength)
{
    p[size_t(nHead + 4)] = uint8_t(nLength >> 8);
    p[size_t(nHead + 5)] = uint8_t(nLength);
}

const RebuildCase kExact[] = {
    {"a bit of the start code", [](Bytes &p) { p[2] ^= 0x01; }},
    {"two bits of the start code", [](Bytes &p) { p[3] ^= 0x41; }},
    {"the MPEG-2 01", [](Bytes &p) { p[4] ^= 0x80; }},
    {"marker bits of SCR and mux rate", [](Bytes &p) { p[6] ^= 0x04, p[9] ^= 0x01, p[12] ^= 0x02; }},
    {"the stuffing length", [](Bytes &p) { p[13] ^= 0x05; }},
    {"the first head's prefix", [](Bytes &p) { p[kAudio + 2] ^= 0x01; }},
    {"the first head's stream id, to none known", [](Bytes &p) { p[kAudio + 3] ^= 0x80; }},
    {"the first packet's length", [](Bytes &p) { SetLength(p, kAudio, 0x3FFF); }},
    {"the last packet's length, past the end", [](Bytes &p) { SetLength(p, kVideo, 1700); }},
    {"the last packet's length, a bit short", [](Bytes &p) { p[kVideo + 4] ^= 0x02; }},
    {"the second head's prefix, two bits", [](Bytes &p) { p[kVideo] ^= 0x21; }},
    {"PES 10 and PTS prefix and marker", [](Bytes &p) { p[kAudio + 6] ^= 0x40, p[kAudio + 9] ^= 0x11; }},
    {"the DTS marker", [](Bytes &p) { p[kVideo + 18] ^= 0x01; }},
    {"a high SCR bit", [](Bytes &p) { p[4] ^= 0x20; }},
    {"the mux rate", [](Bytes &p) { p[10] ^= 0x40; }},
    {"start code and the first length", [](Bytes &p) { p[1] ^= 0x10, SetLength(p, kAudio, 3); }},
};

TEST(RebuildSlot, RestoresThePackThatWasThere)
{
    const Bytes original = Original();
    for (const RebuildCase &c : kExact) {
        SCOPED_TRACE(c.pszName);
        Bytes slot = original;
        c.damage(slot);
        ASSERT_NE(slot, original);
        Bytes out(2048);
        PackSalvage r = {};
        ASSERT_TRUE(RebuildSlot(slot.data(), kClock, out.data(), &r));
        EXPECT_EQ(out, original);
        EXPECT_EQ(r.nConsumed, 2048);
        EXPECT_EQ(r.nCarried, 2048);
        EXPECT_EQ(r.nDropLen, 0);
    }
}

TEST(RebuildSlot, BelievesAShortLengthWithNoHeadAfterItAndPadsTheRest)
{
    const Bytes original = Original();
    Bytes slot = original;
    // The video head is gone: the audio packet's length is all there is.
    for (int i = 0; i < 4; ++i)
        slot[size_t(kVideo + i)] = 0x5A;
    Bytes out(2048);
    PackSalvage r = {};
    ASSERT_TRUE(RebuildSlot(slot.data(), kClock, out.data(), &r));
    EXPECT_TRUE(IsValidPack(out.data()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kVideo), Bytes(original.begin(), original.begin() + kVideo));
    EXPECT_EQ(out[size_t(kVideo + 3)], 0xBE) << "a padding packet after the audio";
    EXPECT_EQ(r.nCarried, kVideo);
    EXPECT_EQ(r.nDropAt, kVideo);
    EXPECT_EQ(r.nDropLen, 2048 - kVideo);
}

TEST(RebuildSlot, LeavesZerosGarbageAndFarDamageAlone)
{
    Bytes farOff = Original();
    farOff[0] = 0xFF; // eight bits off, with the start code's others
    Bytes headless = Original();
    for (int i = 0; i < 4; ++i)
        headless[size_t(kAudio + i)] = 0xA5;
    const Bytes cases[] = {Bytes(2048, 0x00), Bytes(2048, 0xFF), Junk(2048, 7), farOff, headless};
    for (const Bytes &slot : cases) {
        Bytes out(2048);
        PackSalvage r = {};
        EXPECT_EQ(SlotShapedLikePack(slot.data()), -1);
        EXPECT_FALSE(RebuildSlot(slot.data(), kClock, out.data(), &r));
    }
}

} // namespace

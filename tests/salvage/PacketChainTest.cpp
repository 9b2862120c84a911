// SPDX-License-Identifier: Zlib
// Packs whose length the damage changed: inserted bytes found from the
// packet chain and taken out, a packet that lost bytes shortened or left
// out, and the whole packets of a pack cut short kept, padded.
#include <gtest/gtest.h>

#include "JobRun.h"
#include "PackBuilder.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "repair/PackLayout.h"
#include "repair/salvage/PacketChain.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

// A navigation-like pack: a system header, a private stream 2 packet of
// zeros with a few fields set, and a video packet ending the pack.
const int kSystem = 14, kNav = kSystem + 6 + 12, kVideo = kNav + 6 + 980;

Bytes ThreePackets()
{
    PackBuilder b;
    b.Scr(500000).SystemHeader(25200, 12).Packet(0xBF, 980, 0x00);
    b.Pes(0xE0, 540000, -1, 5, uint16_t(2048 - b.Size() - 6 - 3 - 5));
    Bytes p = b.Build();
    p[kNav + 6] = 0x00; // substream id and some fields, as a navigation packet has
    p[kNav + 7] = 0x4E;
    p[kNav + 20] = 0x12;
    return p;
}

Bytes Spliced(const Bytes &p, size_t nAt, const Bytes &what)
{
    Bytes out = p;
    out.insert(out.begin() + long(nAt), what.begin(), what.end());
    return out;
}

Bytes Cut(const Bytes &p, size_t nAt, size_t nLen)
{
    Bytes out = p;
    out.erase(out.begin() + long(nAt), out.begin() + long(nAt + nLen));
    return out;
}

int PacketLengthAt(const Bytes &p, int nAt)
{
    return p[size_t(nAt + 4)] << 8 | p[size_t(nAt + 5)];
}

Bytes Garbage(size_t n, uint8_t nSeed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(0x31 + (i * 7 + nSeed) % 200);
    return b;
}

struct Inserted {
    const char *pszName;
    size_t nAt;  // where the run went in
    size_t nLen; // its length
    bool bExact; // the pack comes back as it was
    int nDropAt; // where salvage finds the run
};

const Inserted kInserted[] = {
    {"between two packets", size_t(kNav), 77, true, kNav},
    {"into the zeros of the navigation packet", size_t(kNav + 300), 150, true, kNav + 300},
    {"into a navigation packet a byte after its fields", size_t(kNav + 22), 64, true, kNav + 22},
    {"two packs' worth into the navigation packet", size_t(kNav + 500), 2 * 2048 + 10, true, kNav + 500},
    // Video payload does not tell where: the run is taken to be the last
    // bytes before the next pack.
    {"into the video payload", size_t(kVideo + 600), 333, false, 2048},
};

TEST(SalvageChangedSlot, TakesOutTheInsertedRun)
{
    const Bytes original = ThreePackets();
    for (const Inserted &c : kInserted) {
        SCOPED_TRACE(c.pszName);
        const Bytes slot = Spliced(original, c.nAt, Garbage(c.nLen, uint8_t(c.nAt)));
        Bytes out(2048);
        PackSalvage r = {};
        ASSERT_TRUE(SalvageChangedSlot(slot.data(), int32_t(slot.size()), out.data(), &r));
        EXPECT_TRUE(IsValidPack(out.data()));
        EXPECT_EQ(r.nConsumed, int32_t(slot.size()));
        EXPECT_EQ(r.nCarried, 2048);
        EXPECT_EQ(r.nDropAt, c.nDropAt);
        EXPECT_EQ(r.nDropLen, int32_t(c.nLen));
        if (c.bExact) {
            EXPECT_EQ(out, original);
        } else {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + long(c.nAt)),
                      Bytes(original.begin(), original.begin() + long(c.nAt)));
        }
    }
}

// Ten bytes into a structure rather than a payload: the pack header or a
// packet's head up to its length (past it, the chain still walks and the
// run is taken out as from a payload). Where in it they went is found as
// the place whose removal leaves a well-formed pack; a place a few bytes
// off leaves no more bytes wrong than it is off.
TEST(SalvageChangedSlot, TakesOutARunThatBrokeTheHeaderOrAHead)
{
    const Bytes original = ThreePackets();
    const size_t kAts[] = {1,
                           4,
                           5,
                           9,
                           13,
                           size_t(kSystem + 2),
                           size_t(kNav),
                           size_t(kNav + 1),
                           size_t(kNav + 5),
                           size_t(kVideo + 3),
                           size_t(kVideo + 5)};
    for (const size_t nAt : kAts) {
        SCOPED_TRACE("at " + std::to_string(nAt));
        const Bytes slot = Spliced(original, nAt, Garbage(10, uint8_t(nAt)));
        Bytes out(2048);
        PackSalvage r = {};
        ASSERT_TRUE(SalvageChangedSlot(slot.data(), int32_t(slot.size()), out.data(), &r));
        EXPECT_TRUE(IsValidPack(out.data()));
        EXPECT_EQ((std::vector<int32_t>{r.nConsumed, r.nCarried, r.nDropLen}), (std::vector<int32_t>{2058, 2048, 10}));
        const size_t nLow = nAt < 10 ? 0 : nAt - 10, nHigh = nAt + 10;
        EXPECT_GE(size_t(r.nDropAt), nLow);
        EXPECT_LE(size_t(r.nDropAt), nAt);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(nLow)), Bytes(original.begin(), original.begin() + long(nLow)));
        EXPECT_EQ(Bytes(out.begin() + long(nHigh), out.end()), Bytes(original.begin() + long(nHigh), original.end()));
    }
}

TEST(SalvageChangedSlot, LeavesOutThePacketThatLostBytes)
{
    const Bytes original = ThreePackets();
    // 100 bytes gone from the navigation packet: the system header and the
    // video packet are whole.
    const Bytes slot = Cut(original, size_t(kNav + 200), 100);
    Bytes out(2048);
    PackSalvage r = {};
    ASSERT_TRUE(SalvageChangedSlot(slot.data(), int32_t(slot.size()), out.data(), &r));
    ASSERT_TRUE(IsValidPack(out.data()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kNav), Bytes(original.begin(), original.begin() + kNav));
    EXPECT_EQ(Bytes(out.begin() + kNav, out.begin() + kNav + (2048 - kVideo)),
              Bytes(original.begin() + kVideo, original.end()));
    EXPECT_EQ(r.nConsumed, 1948);
    EXPECT_EQ(r.nDropAt, kNav);
    EXPECT_EQ(r.nDropLen, kVideo - 100 - kNav);
    EXPECT_EQ(r.nCarried, 1948 - r.nDropLen);
}

TEST(SalvageChangedSlot, NeedsTheChainToPickUpWhereTheChangeSays)
{
    const Bytes original = ThreePackets();
    Bytes out(2048);
    PackSalvage r = {};
    // Garbage over a head: no run of the right length explains it.
    Bytes torn = Spliced(original, size_t(kNav), Garbage(50, 1));
    for (int i = 0; i < 4; ++i)
        torn[size_t(kNav + 50 + i)] = 0xEE;
    EXPECT_FALSE(SalvageChangedSlot(torn.data(), int32_t(torn.size()), out.data(), &r));
    EXPECT_FALSE(SalvageChangedSlot(original.data(), 2048, out.data(), &r)) << "no change at all";
}

// A pack of one packet that lost 30 bytes: what is left of a video or
// audio packet is kept (its decoder resyncs), of a subpicture not.
TEST(SalvageChangedSlot, KeepsWhatIsLeftOfAPacketThatLostBytes)
{
    struct {
        uint8_t nId, nSubstream;
        bool bKept;
    } cases[] = {{0xE0, 0, true}, {0xC0, 0, true}, {0xBD, 0x80, true}, {0xBD, 0x20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nId + c.nSubstream);
        Bytes pack = PackBuilder().Pes(c.nId, 1000, -1, 5, 2048 - 14 - 6 - 8).Build();
        pack[14 + 6 + 8] = c.nSubstream;
        const Bytes cut = Cut(pack, 900, 30);
        Bytes out(2048);
        PackSalvage r = {};
        ASSERT_EQ(SalvageChangedSlot(cut.data(), int32_t(cut.size()), out.data(), &r), c.bKept);
        if (!c.bKept)
            continue;
        EXPECT_TRUE(IsValidPack(out.data()));
        EXPECT_EQ(r.nConsumed, 2018);
        EXPECT_EQ(r.nCarried, 2018);
        EXPECT_EQ(r.nDropLen, 0);
        EXPECT_EQ(PacketLengthAt(out, 14), 2018 - 14 - 6);
        EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 2018), Bytes(cut.begin() + 20, cut.end()));
    }
}

TEST(SalvageWholePackets, KeepsThePacketsBeforeTheCut)
{
    const Bytes original = ThreePackets();
    struct {
        int nLen;
        bool bBoundary;
        int nKept; // 0: nothing
    } cases[] = {
        {kVideo + 100, false, kVideo},      // inside the video packet
        {kVideo + 100, true, kVideo + 100}, // at the next pack: its first part too
        {kVideo + 3, true, kNav},           // a head cut short is no head
        {kVideo, true, kVideo},             // the next pack starts right after the navigation packet
        {kVideo, false, kNav},              // the navigation packet's end is not told
        {kNav + 10, false, kNav},
        {kSystem + 10, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nLen);
        Bytes out(2048);
        PackSalvage r = {};
        const bool bKept = SalvageWholePackets(original.data(), c.nLen, c.bBoundary, out.data(), &r);
        ASSERT_EQ(bKept, c.nKept > 0);
        if (!bKept)
            continue;
        EXPECT_TRUE(IsValidPack(out.data()));
        const int nWhole = c.nKept > kVideo ? kVideo : c.nKept;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + nWhole), Bytes(original.begin(), original.begin() + nWhole));
        if (c.nKept > kVideo) { // the cut packet's length is what is left of it
            EXPECT_EQ(PacketLengthAt(out, kVideo), c.nKept - kVideo - 6);
        }
        EXPECT_EQ(r.nConsumed, c.nKept);
        EXPECT_EQ(r.nCarried, c.nKept);
    }
}

} // namespace

// SPDX-License-Identifier: Zlib
// The layout keeper on small built streams: packs of one VOBU every eight
// sectors, each navigation pack carrying its own sector number, fed to the
// keeper as a copy would after the damage of each case. Every pack left
// whole must land at its own sector, every other sector hold a padding pack
// whose clock lies between its neighbours', and the target have the length
// asked for.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "PackBuilder.h"
#include "repair/layout/LayoutKeeper.h"
#include "repair/layout/NavPack.h"
#include "repair/salvage/PacketHead.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

const int kSectors = 64;
const int kVobu = 8;
const int64_t kScr0 = 10000;
const int64_t kStep = 146;

// A navigation pack as DVD-Video lays it out: the system header up to
// 0x26, the PCI packet up to 0x400, the DSI packet to the end.
Bytes NavPack(int64_t llSector, int64_t llScr)
{
    Bytes b = PackBuilder()
                  .Scr(llScr)
                  .SystemHeader(25200, NAV_PCI_PACKET - PACK_HEADER_SIZE - PACKET_HEAD_SIZE)
                  .Packet(0xBF, NAV_DSI_PACKET - NAV_PCI_PACKET - PACKET_HEAD_SIZE)
                  .Packet(0xBF, PACK_SIZE - NAV_DSI_PACKET - PACKET_HEAD_SIZE)
                  .BuildRaw();
    b[NAV_DSI_SUBSTREAM] = 0x01;
    WriteNavSector(b.data(), llSector);
    return b;
}

// Sector s of the clean stream; its video payload names it.
Bytes SourcePack(int s)
{
    if (s % kVobu == 0)
        return NavPack(s, kScr0 + s * kStep);
    Bytes b = PackBuilder().Scr(kScr0 + s * kStep).Pes(0xE0, -1, -1, 0, 1000).Build();
    b[100] = uint8_t(s);
    return b;
}

bool IsPaddingPack(const uint8_t *p)
{
    if (!IsValidPack(p) || p[PACK_HEADER_SIZE + 3] != 0xBE)
        return false;
    for (int i = PACK_HEADER_SIZE + PACKET_HEAD_SIZE; i < PACK_SIZE; ++i)
        if (p[i] != 0xFF)
            return false;
    return true;
}

struct Placed {
    int64_t llSourceOffset, llSector;
    int32_t nCount, nKind;
};

class RecordingSink : public LayoutSink {
public:
    bool PutPack(const uint8_t *p, int64_t) override
    {
        target.insert(target.end(), p, p + PACK_SIZE);
        return true;
    }
    void DropPack(int64_t llFrom) override { vDropped.push_back(llFrom); }
    static void OnPlaced(void *pThis, int64_t llSourceOffset, int64_t llSector, int32_t nCount, int32_t nKind)
    {
        static_cast<RecordingSink *>(pThis)->vPlaced.push_back({llSourceOffset, llSector, nCount, nKind});
    }
    Bytes target;
    std::vector<int64_t> vDropped;
    std::vector<Placed> vPlaced;
};

struct KeeperCase {
    const char *pszName;
    int nLostFrom, nLostTo; // sectors [from, to) never reach the keeper
    int nShiftFrom;         // from this sector on the source offsets move by
    int64_t llShift;        // so many bytes (lost or inserted bytes)
    int nBadSectorAt;       // this navigation pack says a wrong sector (-1: none)
    int64_t llSectors;      // asked of the keeper; 0: kSectors
    int nExactFrom;         // from this sector on every whole pack is at its own
    int nDropped;           // packs that find their sector passed
};

const KeeperCase kCases[] = {
    {"undamaged", 0, 0, kSectors, 0, -1, 0, 0, 0},
    {"lost sectors inside a VOBU", 10, 13, kSectors, 0, -1, 0, 0, 0},
    {"a lost navigation pack", 16, 17, kSectors, 0, -1, 0, 0, 0},
    {"damage before the first pack", 0, 5, kSectors, 0, -1, 0, 0, 0},
    {"the target longer than the source", 0, 0, kSectors, 0, -1, kSectors + 5, 0, 0},
    {"1500 bytes lost inside a pack", 10, 11, 11, -1500, -1, 0, 0, 0},
    {"700 bytes lost inside a pack", 10, 11, 11, -700, -1, 0, 0, 0},
    {"1500 bytes inserted inside a pack", 10, 11, 11, 1500, -1, 0, 0, 0},
    {"5000 bytes inserted between packs", 0, 0, 11, 5000, -1, 0, 0, 0},
    {"a navigation pack with a wrong sector number", 0, 0, kSectors, 0, 24, 0, 0, 0},
    {"three whole sectors lost: two navigation packs agree", 17, 20, 20, -3 * PACK_SIZE, -1, 0, 32, 0},
    {"three whole sectors inserted: the packs after are left out", 0, 0, 20, 3 * PACK_SIZE, -1, 0, 35, 3},
};

class LayoutKeeperCase : public ::testing::TestWithParam<KeeperCase> {};

TEST_P(LayoutKeeperCase, PutsEveryWholePackAtItsSectorAndPadsTheRest)
{
    const KeeperCase &c = GetParam();
    std::vector<Bytes> vSource;
    for (int s = 0; s < kSectors; ++s)
        vSource.push_back(SourcePack(s));
    if (c.nBadSectorAt >= 0)
        WriteNavSector(vSource[size_t(c.nBadSectorAt)].data(), c.nBadSectorAt + 4);

    LayoutKeeper keeper;
    RecordingSink sink;
    PellicorExtObserver observer = {};
    observer.pContext = &sink;
    observer.pfnPlaced = &RecordingSink::OnPlaced;
    const int64_t llSectors = c.llSectors ? c.llSectors : kSectors;
    keeper.Start(observer, llSectors);
    for (int s = 0; s < kSectors; ++s) {
        if (s >= c.nLostFrom && s < c.nLostTo)
            continue;
        const Bytes &pack = vSource[size_t(s)];
        const int64_t llFrom = int64_t(s) * PACK_SIZE + (s >= c.nShiftFrom ? c.llShift : 0);
        ASSERT_TRUE(keeper.Place(pack.data(), llFrom, sink));
    }
    ASSERT_TRUE(keeper.Finish(sink));

    ASSERT_EQ(sink.target.size(), size_t(llSectors) * PACK_SIZE);
    int64_t llPadding = 0;
    int64_t llPrevScr = -1;
    for (int s = 0; s < llSectors; ++s) {
        const uint8_t *p = &sink.target[size_t(s) * PACK_SIZE];
        ASSERT_TRUE(IsValidPack(p)) << "sector " << s;
        const bool bLost = s >= kSectors || (s >= c.nLostFrom && s < c.nLostTo);
        if (s >= c.nExactFrom && bLost) {
            EXPECT_TRUE(IsPaddingPack(p)) << "sector " << s;
        } else if (s >= c.nExactFrom) {
            EXPECT_EQ(0, std::memcmp(p, vSource[size_t(s)].data(), PACK_SIZE)) << "sector " << s;
        }
        llPadding += IsPaddingPack(p);
        EXPECT_GE(ReadScr(p), llPrevScr) << "the clock goes back at sector " << s;
        EXPECT_EQ(ReadMuxRate(p), 25200);
        llPrevScr = ReadScr(p);
    }
    if (c.nExactFrom == 0 && c.nShiftFrom == kSectors && c.llSectors == 0) {
        EXPECT_EQ(llPadding, c.nLostTo - c.nLostFrom);
    }

    const PellicorExtLayoutStats stats = keeper.GetStats();
    EXPECT_EQ(stats.llSectors, llSectors);
    EXPECT_EQ(stats.llPaddingPacks, llPadding);
    EXPECT_EQ(stats.llPacksDropped, c.nDropped);
    EXPECT_EQ(int64_t(sink.vDropped.size()), c.nDropped);
    // The padding events name exactly the padding sectors.
    int64_t llTold = 0;
    for (const Placed &e : sink.vPlaced) {
        if (e.nKind != PELLICOR_EXT_PLACED_PADDING)
            continue;
        for (int64_t s = e.llSector; s < e.llSector + e.nCount; ++s)
            EXPECT_TRUE(IsPaddingPack(&sink.target[size_t(s) * PACK_SIZE])) << "told padding at " << s;
        llTold += e.nCount;
    }
    EXPECT_EQ(llTold, llPadding);
}

INSTANTIATE_TEST_SUITE_P(Damage, LayoutKeeperCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeeperCase> &info) {
                             std::string name;
                             for (const char *p = info.param.pszName; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(LayoutKeeper, SharesTheClockBetweenTheNeighboursOfAGap)
{
    LayoutKeeper keeper;
    RecordingSink sink;
    keeper.Start(PellicorExtObserver(), 5);
    const Bytes a = PackBuilder().Scr(1000).MuxRate(20000).Pes(0xE0, -1, -1, 0, 100).Build();
    const Bytes b = PackBuilder().Scr(1400).MuxRate(20000).Pes(0xE0, -1, -1, 0, 100).Build();
    ASSERT_TRUE(keeper.Place(a.data(), 0, sink));
    ASSERT_TRUE(keeper.Place(b.data(), 4 * PACK_SIZE, sink));
    ASSERT_TRUE(keeper.Finish(sink));
    ASSERT_EQ(sink.target.size(), size_t(5) * PACK_SIZE);
    const int64_t aExpected[] = {1000, 1100, 1200, 1300, 1400};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(ReadScr(&sink.target[size_t(s) * PACK_SIZE]), aExpected[s]) << "sector " << s;
        EXPECT_EQ(ReadMuxRate(&sink.target[size_t(s) * PACK_SIZE]), 20000);
    }
}

TEST(LayoutKeeper, RunsTheClockOnAtTheMuxRateAfterTheLastPackAndBackBeforeTheFirst)
{
    LayoutKeeper keeper;
    RecordingSink sink;
    keeper.Start(PellicorExtObserver(), 6);
    const Bytes a = PackBuilder().Scr(500).Pes(0xE0, -1, -1, 0, 100).Build();
    ASSERT_TRUE(keeper.Place(a.data(), 3 * PACK_SIZE, sink));
    ASSERT_TRUE(keeper.Finish(sink));
    ASSERT_EQ(sink.target.size(), size_t(6) * PACK_SIZE);
    // 146 ticks a pack at 25200; the clock stops at 0 going back.
    const int64_t aExpected[] = {62, 208, 354, 500, 646, 792};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(ReadScr(&sink.target[size_t(s) * PACK_SIZE]), aExpected[s]) << "sector " << s;
    sink.target.clear();
    keeper.Start(PellicorExtObserver(), 4);
    const Bytes b = PackBuilder().Scr(200).Pes(0xE0, -1, -1, 0, 100).Build();
    ASSERT_TRUE(keeper.Place(b.data(), 3 * PACK_SIZE, sink));
    ASSERT_TRUE(keeper.Finish(sink));
    EXPECT_EQ(ReadScr(&sink.target[0]), 0);
    EXPECT_EQ(ReadScr(&sink.target[PACK_SIZE]), 0);
    EXPECT_EQ(ReadScr(&sink.target[2 * PACK_SIZE]), 54);
}

} // namespace

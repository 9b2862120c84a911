// SPDX-License-Identifier: Zlib
// Salvage of one stretch of damage between two packs: what it makes of the
// bytes on the grid of the pack after it, off that grid, before the first
// pack and at the end of the source.
#include <gtest/gtest.h>

#include <vector>

#include "JobRun.h"
#include "PackBuilder.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "repair/PackLayout.h"
#include "repair/salvage/GapSalvage.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

struct Made {
    Bytes pack;
    int64_t llFrom;
    PackSalvage salvage;
    int32_t nKind;
};

class Collect : public GapSink {
public:
    explicit Collect(size_t nRefuseAfter = 1000) : m_nRefuseAfter(nRefuseAfter) {}
    bool Take(const SalvagedPack &p) override
    {
        if (v.size() == m_nRefuseAfter)
            return false;
        v.push_back(Made{Bytes(p.pPack, p.pPack + 2048), p.llFrom, p.salvage, p.nKind});
        return true;
    }
    std::vector<Made> v;

private:
    size_t m_nRefuseAfter;
};

// Pack i of a stream that starts at SCR 100000, 146 apart: an audio packet
// and a video packet.
Bytes StreamPack(int i)
{
    const int64_t llScr = 100000 + 146 * i;
    PackBuilder b;
    b.Scr(llScr).Pes(0xC0, llScr + 30000, -1, 5, 600);
    b.Pes(0xE0, llScr + 40000, -1, 5, uint16_t(2048 - b.Size() - 6 - 8));
    return b.Build();
}

GapNeighbour Neighbour(int i, int64_t llPos)
{
    return GapNeighbour{true, llPos, 100000 + 146 * int64_t(i), 25200};
}

// Salvages gap, which lies after pack iPrev (at 0) and before pack iNext
// (right after the gap), as packs of one source.
std::vector<Made> Salvage(const Bytes &gap, int iPrev, int iNext, Collect &sink)
{
    GapContext ctx = {};
    ctx.llStart = 2048;
    ctx.prev = Neighbour(iPrev, 0);
    ctx.next = Neighbour(iNext, 2048 + int64_t(gap.size()));
    Bytes scratch(2048);
    EXPECT_TRUE(SalvageGap(gap.data(), 2048, int32_t(gap.size()), ctx, scratch.data(), sink));
    return sink.v;
}

TEST(SalvageGap, RebuildsADamagedSlotOnTheGridAndPassesOverZerosAndGarbage)
{
    // Pack 2, in its place, with its start code, SCR and the length of its
    // video packet, which ended the pack, damaged.
    Bytes damaged = StreamPack(2);
    damaged[3] ^= 0x02;
    damaged[5] ^= 0x80;
    damaged[628 + 4] ^= 0xFF;
    const Bytes gap = Concat({Bytes(2048, 0), damaged, Junk(2048, 3), Bytes(2048, 0xFF)});
    Collect sink;
    const std::vector<Made> v = Salvage(gap, 0, 5, sink);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nKind, PELLICOR_EXT_SALVAGE_REBUILT);
    EXPECT_EQ(v[0].llFrom, 4096);
    // Its SCR from the neighbours, evenly between them.
    EXPECT_EQ(v[0].pack, StreamPack(2));
    EXPECT_EQ(v[0].salvage.nConsumed, 2048);
}

TEST(SalvageGap, FindsThePackThatBytesWentInto)
{
    // 300 bytes into the padding after pack 1's video, which is cut short
    // for it; pack 2 zeroed after it.
    PackBuilder b;
    b.Scr(100146).Pes(0xE0, 140146, -1, 5, 1000);
    const Bytes padded = b.Build();
    const Bytes gap = Concat({Bytes(padded.begin(), padded.begin() + 1500), Junk(300, 5),
                              Bytes(padded.begin() + 1500, padded.end()), Bytes(2048, 0)});
    Collect sink;
    const std::vector<Made> v = Salvage(gap, 0, 3, sink);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nKind, PELLICOR_EXT_SALVAGE_RUN_REMOVED);
    EXPECT_EQ(v[0].pack, padded);
    EXPECT_EQ(v[0].salvage.nConsumed, 2348);
    EXPECT_EQ(v[0].llFrom + v[0].salvage.nDropAt, 2048 + 1500);
    EXPECT_EQ(v[0].salvage.nDropLen, 300);
}

TEST(SalvageGap, KeepsWhatIsLeftOfAPackThatLostBytes)
{
    // 200 bytes gone from pack 1's video packet, after its audio packet:
    // both are kept, the video packet 200 bytes shorter.
    Bytes torn = StreamPack(1);
    torn.erase(torn.begin() + 1000, torn.begin() + 1200);
    Collect sink;
    const std::vector<Made> v = Salvage(torn, 0, 2, sink);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nKind, PELLICOR_EXT_SALVAGE_PADDED);
    EXPECT_TRUE(IsValidPack(v[0].pack.data()));
    const int nVideo = 14 + 6 + 8 + 600;
    Bytes expected(torn.begin(), torn.begin() + 1848);
    expected[nVideo + 4] = uint8_t((1848 - nVideo - 6) >> 8);
    expected[nVideo + 5] = uint8_t(1848 - nVideo - 6);
    EXPECT_EQ(Bytes(v[0].pack.begin(), v[0].pack.begin() + 1848), expected);
    EXPECT_EQ(v[0].salvage.nCarried, 1848);
    EXPECT_EQ(v[0].salvage.nConsumed, 1848);
}

TEST(SalvageGap, RebuildsASlotBeforeTheFirstPackAndKeepsTheEndOfACutOffOne)
{
    Bytes scratch(2048);
    Bytes lead = StreamPack(0);
    lead[0] ^= 0x40;
    GapContext before = {};
    before.llStart = 0;
    before.next = Neighbour(1, 2048);
    Collect first;
    ASSERT_TRUE(SalvageGap(lead.data(), 0, 2048, before, scratch.data(), first));
    ASSERT_EQ(first.v.size(), 1u);
    EXPECT_EQ(first.v[0].nKind, PELLICOR_EXT_SALVAGE_REBUILT);
    EXPECT_EQ(first.v[0].pack, StreamPack(0));

    // The source ends inside pack 5's video packet.
    const Bytes five = StreamPack(5);
    const Bytes tail = Concat({Bytes(2048, 0), Bytes(five.begin(), five.begin() + 1000)});
    GapContext after = {};
    after.llStart = 4 * 2048;
    after.prev = Neighbour(3, 3 * 2048);
    after.bEndIsEof = true;
    Collect last;
    ASSERT_TRUE(SalvageGap(tail.data(), 4 * 2048, int32_t(tail.size()), after, scratch.data(), last));
    ASSERT_EQ(last.v.size(), 1u);
    EXPECT_EQ(last.v[0].nKind, PELLICOR_EXT_SALVAGE_PADDED);
    EXPECT_EQ(last.v[0].llFrom, 5 * 2048);
    EXPECT_TRUE(IsValidPack(last.v[0].pack.data()));
}

TEST(SalvageGap, StopsWhenTheSinkRefuses)
{
    Bytes a = StreamPack(1), c = StreamPack(2);
    a[2] ^= 0x01;
    c[2] ^= 0x01;
    const Bytes gap = Concat({a, c});
    GapContext ctx = {};
    ctx.llStart = 2048;
    ctx.prev = Neighbour(0, 0);
    ctx.next = Neighbour(3, 3 * 2048);
    Bytes scratch(2048);
    Collect sink(1);
    EXPECT_FALSE(SalvageGap(gap.data(), 2048, int32_t(gap.size()), ctx, scratch.data(), sink));
    EXPECT_EQ(sink.v.size(), 1u);
}

} // namespace

// SPDX-License-Identifier: Zlib
// Filling out a pack that salvage assembled short: a padding packet where
// there is room for one, else stuffing that moves every packet intact.
#include <gtest/gtest.h>

#include "JobRun.h"
#include "PackBuilder.h"
#include "SourceBytes.h"
#include "repair/PackLayout.h"
#include "repair/salvage/PackPadding.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

struct PaddingCase {
    const char *pszName;
    int nPackStuffing;
    int nRoom;                 // bytes short of 2048
    int nExpectPackStuffing;   // after
    int nExpectAudioHeaderLen; // PES_header_data_length of the audio packet after
};

// An audio packet with a PTS, then a video packet with PTS and DTS that
// ends nRoom bytes short of the pack's end.
PackBuilder Short(int nPackStuffing, int nRoom)
{
    PackBuilder b;
    b.Scr(900000).Stuffing(nPackStuffing).Pes(0xC0, 910000, -1, 5, 300);
    const int nPayload = 2048 - int(b.Size()) - 6 - 3 - 10 - nRoom;
    b.Pes(0xE0, 930000, 927000, 10, uint16_t(nPayload));
    return b;
}

// The heads of a valid pack's packets, walked from its header.
std::vector<const uint8_t *> Heads(const Bytes &p)
{
    std::vector<const uint8_t *> v;
    for (size_t pos = 14 + (p[13] & 7); pos + 6 <= 2048; pos += 6 + (p[pos + 4] << 8 | p[pos + 5]))
        v.push_back(&p[pos]);
    return v;
}

class FinishPackTest : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(FinishPackTest, FillsTheRestAndKeepsEveryPacket)
{
    const PaddingCase &c = GetParam();
    const PackBuilder b = Short(c.nPackStuffing, c.nRoom);
    Bytes p = b.BuildRaw(0xAA);
    ASSERT_EQ(b.Size(), size_t(2048 - c.nRoom));
    ASSERT_TRUE(FinishPack(p.data(), int32_t(b.Size())));
    ASSERT_TRUE(IsValidPack(p.data()));
    EXPECT_EQ(p[13] & 7, c.nExpectPackStuffing);

    // The two packets, with their stamps and payload, after the stuffing;
    // what follows them is padding.
    const std::vector<const uint8_t *> heads = Heads(p);
    ASSERT_GE(heads.size(), 2u);
    std::vector<int> ids;
    std::vector<int64_t> stamps;
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t *h = heads[i];
        const uint32_t nLen = uint32_t(h[4] << 8 | h[5]);
        ids.push_back(h[3] << 8 | h[8]);
        stamps.push_back(ReadTimeStamp(h + 9));
        if (h[7] >> 6 == 3)
            stamps.push_back(ReadTimeStamp(h + 14));
        // The payload counts up from 0x10 right after the header, to the end.
        const uint32_t nPayload = nLen - 3 - h[8];
        EXPECT_EQ(h[9 + h[8]], 0x10);
        EXPECT_EQ(h[6 + nLen - 1], 0x10 + (nPayload - 1) % 0x70);
    }
    EXPECT_EQ(ids, (std::vector<int>{0xC000 | c.nExpectAudioHeaderLen, 0xE00A}));
    EXPECT_EQ(stamps, (std::vector<int64_t>{910000, 930000, 927000}));
    for (size_t i = 2; i < heads.size(); ++i)
        EXPECT_EQ(heads[i][3], 0xBE);
}

const PaddingCase kPaddingCases[] = {
    {"nothing to fill", 0, 0, 0, 5},
    {"room for a padding packet of nothing but its head", 0, 6, 0, 5},
    {"room for a long padding packet", 2, 1000, 2, 5},
    {"one byte short: pack header stuffing", 0, 1, 1, 5},
    {"five bytes short, some stuffing there already", 2, 5, 7, 5},
    {"pack header stuffing full: the first PES header takes it", 6, 3, 6, 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, FinishPackTest, ::testing::ValuesIn(kPaddingCases),
                         [](const ::testing::TestParamInfo<PaddingCase> &i) {
                             std::string s = i.param.pszName;
                             for (char &ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

TEST(FinishPack, LeavesAPackAloneThatNoHeaderCanStuff)
{
    // Full pack stuffing and only a packet without a PES header.
    PackBuilder b;
    b.Stuffing(7).Packet(0xBF, uint16_t(2048 - 14 - 7 - 6 - 2));
    Bytes p = b.BuildRaw(0xAA);
    const Bytes before = p;
    EXPECT_FALSE(FinishPack(p.data(), int32_t(b.Size())));
    EXPECT_EQ(p, before);
}

} // namespace

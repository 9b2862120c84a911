// SPDX-License-Identifier: Zlib
// Packet heads and PES headers with a bit error the pack rule does not
// see: the stream id, the '10', the stamps' markers and the header length
// put back, and nothing changed in a clean stream.
#include <gtest/gtest.h>

#include "PackBuilder.h"
#include "SourceBytes.h"
#include "TestFiles.h"
#include "repair/PackLayout.h"
#include "repair/salvage/PesHeaderMend.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

const int kHead = 14; // the one packet of the packs below

struct MendCase {
    const char *pszName;
    uint8_t nStamps;  // 0, 2 (PTS) or 3 (PTS and DTS)
    uint8_t nStuffed; // stuffing bytes after the stamps
    int nByte;        // the byte of the pack flipped
    uint8_t nMask;
    bool bMended; // the pack comes back as it was; else left as damaged
};

const MendCase kCases[] = {
    {"video's stream id", 2, 0, kHead + 3, 0x10, true},
    {"the '10' of the PES header", 2, 0, kHead + 6, 0x40, true},
    {"a marker bit of the PTS", 2, 0, kHead + 9 + 2, 0x01, true},
    {"the header length, over the payload", 2, 0, kHead + 8, 0x10, true},
    {"the PTS flag, over stuffing and payload", 0, 1, kHead + 7, 0x80, true},
    {"the DTS flag, over the payload", 2, 0, kHead + 7, 0x40, true},
    {"the header length, over stuffing and payload", 0, 1, kHead + 8, 0x08, true},
    {"the header length with both stamps", 3, 2, kHead + 8, 0x20, true},
    // A length that a flip of the stamp flags would explain as well is
    // not judged; nor one the stamps would not fit in.
    {"the header length, five too long", 0, 0, kHead + 8, 0x05, false},
    {"the header length, too short", 2, 0, kHead + 8, 0x04, false},
    // One byte more than the stamps and stuffing: a stuffing byte's flip
    // would look the same.
    {"the header length, one too long", 0, 0, kHead + 8, 0x01, false},
    {"a stuffing byte", 0, 1, kHead + 9, 0x20, false},
};

Bytes VideoPack(uint8_t nStamps, uint8_t nStuffed)
{
    const uint8_t nFields = nStamps == 3 ? 10 : nStamps == 2 ? 5 : 0;
    const int nPayload = 2048 - kHead - 9 - nFields - nStuffed;
    return PackBuilder()
        .Pes(0xE0, nStamps ? 93003 : -1, nStamps == 3 ? 90000 : -1, uint8_t(nFields + nStuffed), uint16_t(nPayload))
        .Build();
}

TEST(PesHeaderMend, PutsBackWhatTheRestOfTheHeaderTells)
{
    for (const MendCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const Bytes clean = VideoPack(c.nStamps, c.nStuffed);
        Bytes p = clean;
        p[size_t(c.nByte)] ^= c.nMask;
        ASSERT_TRUE(IsValidPack(p.data())) << "damage the pack rule does not see";
        const Bytes damaged = p;
        EXPECT_EQ(MendPacketHeads(p.data(), StreamIds()), c.bMended);
        EXPECT_TRUE(IsValidPack(p.data()));
        EXPECT_EQ(p, c.bMended ? clean : damaged);
    }
}

TEST(PesHeaderMend, PutsBackAnIdOnlyWhereJustOneIsNear)
{
    // 0xFB is a bit from the system header's 0xBB alone.
    Bytes nav = PackBuilder().SystemHeader(25200, 12).Packet(0xBF, 980).Build();
    const Bytes clean = nav;
    nav[kHead + 3] = 0xFB;
    EXPECT_TRUE(MendPacketHeads(nav.data(), StreamIds()));
    EXPECT_EQ(nav, clean);
    // 0xE1 is a bit from video 0xE0 and from audio 0xC1: the one the
    // title's packs carry is taken.
    for (uint8_t nOther : {uint8_t(0xBD), uint8_t(0xC1)}) {
        StreamIds seen;
        PackBuilder b;
        b.Pes(0xE0, 90000, -1, 5, 200).Pes(nOther, 90000, -1, 5, 200);
        seen.Record(b.Build().data());
        Bytes v = VideoPack(2, 0);
        v[kHead + 3] = 0xE1;
        EXPECT_EQ(MendPacketHeads(v.data(), seen), nOther != 0xC1);
        EXPECT_EQ(v[kHead + 3], nOther == 0xC1 ? 0xE1 : 0xE0);
    }
    // 0xBC (a program stream map) is a bit from private stream 1 and from
    // padding.
    Bytes p = PackBuilder().Pes(0xBD, 90000, -1, 5, 2048 - kHead - 9 - 5).Build();
    p[kHead + 3] = 0xBC;
    const Bytes before = p;
    EXPECT_FALSE(MendPacketHeads(p.data(), StreamIds()));
    EXPECT_EQ(p, before);
}

TEST(PesHeaderMend, ChangesNoPackOfACleanStream)
{
    for (const char *pszName : {"ntsc.vob", "pal.vob"}) {
        PELLICOR_REQUIRE_STREAM(path, pszName);
        Bytes s = ReadBytes(path);
        StreamIds seen;
        for (size_t at = 0; at + 2048 <= s.size(); at += 2048) {
            ASSERT_FALSE(MendPacketHeads(&s[at], seen)) << pszName << " pack " << at / 2048;
            seen.Record(&s[at]);
        }
    }
}

} // namespace

// SPDX-License-Identifier: Zlib
// The pack rule and the clock field accessors, called directly on packs
// held in allocations of exactly 2048 bytes, so that the address sanitizer
// catches a read past the end of a pack.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "PackBuilder.h"
#include "StreamCheck.h"
#include "TestSeed.h"
#include "repair/PackLayout.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

bool ValidExact(const Bytes &pack)
{
    EXPECT_EQ(pack.size(), size_t(PACK_SIZE));
    std::unique_ptr<uint8_t[]> p(new uint8_t[PACK_SIZE]);
    std::copy(pack.begin(), pack.end(), p.get());
    return IsValidPack(p.get());
}

// A header with nStuffing stuffing bytes, then raw packets of the given
// PES_packet_length values, the rest filled with nFill.
Bytes Chain(int nStuffing, std::initializer_list<uint16_t> lengths, uint8_t nFill = 0x00, uint8_t nStuffFill = 0xFF)
{
    PackBuilder b;
    b.Stuffing(nStuffing, nStuffFill);
    for (uint16_t n : lengths)
        b.Packet(0xE0, n, 0x5A);
    return b.BuildRaw(nFill);
}

Bytes Patched(Bytes b, size_t at, uint8_t v)
{
    b[at] = v;
    return b;
}

Bytes ZeroHeads(int nCount)
{
    PackBuilder b;
    for (int i = 0; i < nCount; ++i)
        b.Packet(0xE0, 0);
    return b.BuildRaw(0x00);
}

struct RuleCase {
    const char *pszName;
    std::function<Bytes()> make;
    bool bValid;
};

const RuleCase kRuleCases[] = {
    {"one packet of 2028 tiles the pack", [] { return Chain(0, {2028}); }, true},
    {"one packet of 2027 ends at 2047", [] { return Chain(0, {2027}); }, false},
    {"one packet of 2029 overshoots", [] { return Chain(0, {2029}); }, false},
    {"stuffing 7 then 2021", [] { return Chain(7, {2021}, 0x00, 0x00); }, true},
    {"stuffing 7 of any values then 2021", [] { return Chain(7, {2021}, 0x00, 0x01); }, true},
    {"stuffing 7 then 2028 overshoots", [] { return Chain(7, {2028}); }, false},
    {"stuffing 7 then 2022", [] { return Chain(7, {2022}); }, false},
    {"system header 18 counts as a packet",
     [] { return PackBuilder().SystemHeader(25200, 18).Packet(0xE0, 2004).BuildRaw(); }, true},
    {"system header 18 then one byte too few",
     [] { return PackBuilder().SystemHeader(25200, 18).Packet(0xE0, 2003).BuildRaw(); }, false},
    {"a zero-length head at 2042 ends at 2048",
     [] {
         return Chain(0, {1000, 1016, 0});
     },
     true},
    {"marker and reserved bits 0",
     [] {
         Bytes b = Chain(0, {2028});
         b[4] &= ~0x04;
         b[6] &= ~0x04;
         b[8] &= ~0x04;
         b[9] &= ~0x01;
         b[12] &= ~0x03;
         b[13] = 0x00;
         return b;
     },
     true},
    {"0xBA head inside the chain taken as a length",
     [] { return PackBuilder().Packet(0xE0, 100).Packet(0xBA, 1922).BuildRaw(); }, true},
    {"0xB9 head inside the chain taken as a length",
     [] { return PackBuilder().Packet(0xB9, 0).Packet(0xE0, 2022).BuildRaw(); }, true},
    {"a pack header inside the chain is a length of 0x4400",
     [] {
         Bytes b = PackBuilder().Packet(0xE0, 100).BuildRaw(0xFF);
         Bytes inner = Chain(0, {2028});
         std::copy(inner.begin(), inner.begin() + 20, b.begin() + 120);
         return b;
     },
     false},
    {"any stream id, even 0x00", [] { return PackBuilder().Packet(0x00, 2028).BuildRaw(); }, true},
    {"339 zero-length heads", [] { return ZeroHeads(339); }, true},
    {"338 zero-length heads", [] { return ZeroHeads(338); }, false},
    {"second head broken",
     [] {
         return Patched(Chain(0, {1000, 1022}), 14 + 1006 + 2, 0x02);
     },
     false},
    {"length 0xFFFF", [] { return Patched(Patched(Chain(0, {2028}), 18, 0xFF), 19, 0xFF); }, false},
};

TEST(PackRule, Table)
{
    for (const RuleCase &c : kRuleCases) {
        EXPECT_EQ(ValidExact(c.make()), c.bValid) << c.pszName;
    }
}

// One byte changed in a pack that one packet of 2028 tiles.
struct ByteCase {
    const char *pszName;
    size_t nAt;
    uint8_t nValue;
    bool bValid;
};

const ByteCase kByteCases[] = {
    {"start code 01 00 01 BA", 0, 0x01, false},
    {"start code 00 01 01 BA", 1, 0x01, false},
    {"start code 00 00 00 BA", 2, 0x00, false},
    {"start code 00 00 01 BB", 3, 0xBB, false},
    {"MPEG-1 header '0010'", 4, 0x21, false},
    {"byte 4 '10'", 4, 0x84, false},
    {"byte 4 '11'", 4, 0xC4, false},
    {"byte 4 0x40", 4, 0x40, true},
    {"byte 4 0x7F", 4, 0x7F, true},
    {"stuffing length 3 but the chain starts at 14", 13, 0xFB, false},
    {"first head 01 00 01", 14, 0x01, false},
    {"first head 00 01 01", 15, 0x01, false},
    {"first head 00 00 00", 16, 0x00, false},
};

TEST(PackRule, OneChangedByteOfATiledPack)
{
    const Bytes tiled = Chain(0, {2028});
    ASSERT_TRUE(ValidExact(tiled));
    for (const ByteCase &c : kByteCases)
        EXPECT_EQ(ValidExact(Patched(tiled, c.nAt, c.nValue)), c.bValid) << c.pszName;
}

// A chain that ends one to five bytes before the pack does: too few bytes
// are left for even a zero-length head, and none of them may stay over.
TEST(PackRule, AChainEndingShortOfTheEndIsInvalid)
{
    // 14 header bytes, then a head of 6 and 1000 bytes, then the second
    // packet's head of 6 and its length.
    for (int nEnd = 2043; nEnd <= 2047; ++nEnd)
        EXPECT_FALSE(ValidExact(Chain(0, {1000, uint16_t(nEnd - 14 - 6 - 1000 - 6)}, 0x01)))
            << "chain ends at " << nEnd;
}

TEST(PackRule, BuiltPacksAreValid)
{
    // The builder's packs, on which every other test relies.
    EXPECT_TRUE(ValidExact(PackBuilder().Build()));
    EXPECT_TRUE(ValidExact(PackBuilder().Stuffing(7).SystemHeader(25200, 18).Pes(0xE0, 1, 2, 10, 900).Build()));
}

// The start code search against a byte-by-byte reference, on buffers dense
// with start codes, near misses and 0xBA bytes.
TEST(FindPackStartCode, AgreesWithByteByByteSearch)
{
    std::mt19937_64 rng(TestSeed());
    static const uint8_t kAlphabet[] = {0x00, 0x00, 0x00, 0x01, 0xBA, 0xBA, 0x47};
    const int nRounds = ScaledCount(30000, 3000, 3000);
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        const int32_t nSize = 3 + int32_t(rng() % 300);
        std::unique_ptr<uint8_t[]> p(new uint8_t[size_t(nSize)]);
        const bool bDense = rng() % 4 != 0;
        for (int32_t i = 0; i < nSize; ++i)
            p[i] = bDense ? kAlphabet[rng() % sizeof kAlphabet] : uint8_t(rng());
        // Bytes p[nFrom] to p[nTo + 2] must be readable.
        const int32_t nTo = int32_t(rng() % uint64_t(nSize - 2));
        const int32_t nFrom = int32_t(rng() % uint64_t(nTo + 1));
        int32_t nWant = nFrom;
        while (nWant < nTo && !(p[nWant] == 0 && p[nWant + 1] == 0 && p[nWant + 2] == 1 && p[nWant + 3] == 0xBA))
            ++nWant;
        ASSERT_EQ(FindPackStartCode(p.get(), nFrom, nTo), nWant)
            << "round " << nRound << ", size " << nSize << ", from " << nFrom << ", to " << nTo;
    }
}

// The clock fields of the worked example, byte for byte.
TEST(ClockFields, ReadKnownBytes)
{
    const uint8_t kScr1000000[] = {0, 0, 1, 0xBA, 0x44, 0x00, 0xF6, 0x12, 0x04};
    const uint8_t kScr147[] = {0, 0, 1, 0xBA, 0x44, 0x00, 0x04, 0x04, 0x9C};
    EXPECT_EQ(ReadScr(kScr1000000), 1000000);
    EXPECT_EQ(ReadScr(kScr147), 147);
    const struct {
        uint8_t bytes[5];
        int64_t llValue;
    } kStamps[] = {
        {{0x31, 0x00, 0x3F, 0xE4, 0x11}, 1045000},    {{0x31, 0x00, 0x03, 0x60, 0xB7}, 45147},
        {{0x11, 0x00, 0x3F, 0xC7, 0xF1}, 1041400},    {{0x11, 0x00, 0x03, 0x44, 0x97}, 41547},
        {{0x2F, 0xFF, 0xFF, 0xFF, 0xFF}, CLOCK_MASK},
    };
    for (const auto &s : kStamps)
        EXPECT_EQ(ReadTimeStamp(s.bytes), s.llValue);
    EXPECT_EQ(ReadMuxRate(PackBuilder().MuxRate(25200).BuildRaw().data()), 25200);
    EXPECT_EQ(ReadMuxRate(PackBuilder().MuxRate(0x3FFFFF).BuildRaw().data()), 0x3FFFFF);
}

// Writing a value sets exactly its field bits, to its low 33 bits, whatever
// the other bits of the same bytes hold.
TEST(ClockFields, WriteKeepsEveryOtherBit)
{
    const int64_t kValues[] = {0, 1, 147, 1000000, CLOCK_MASK, CLOCK_MODULUS, CLOCK_MODULUS + 5, -1, -999753};
    for (uint8_t nBackground : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0xA5)}) {
        for (int64_t v : kValues) {
            const int64_t llWant = ((v % CLOCK_MODULUS) + CLOCK_MODULUS) % CLOCK_MODULUS;
            uint8_t pack[16];
            std::fill(pack, pack + 16, nBackground);
            WriteScr(pack, v);
            EXPECT_EQ(ReadScr(pack), llWant) << v;
            for (int i = 0; i < 16; ++i) {
                const uint8_t nKeep = (i >= 4 && i <= 8) ? uint8_t(~kScrFieldBits[i - 4]) : uint8_t(0xFF);
                EXPECT_EQ(pack[i] & nKeep, nBackground & nKeep) << "SCR " << v << " byte " << i;
            }
            uint8_t stamp[7];
            std::fill(stamp, stamp + 7, nBackground);
            WriteTimeStamp(stamp + 1, v);
            EXPECT_EQ(ReadTimeStamp(stamp + 1), llWant) << v;
            EXPECT_EQ(stamp[0], nBackground);
            EXPECT_EQ(stamp[6], nBackground);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(stamp[1 + i] & ~kStampFieldBits[i], nBackground & ~kStampFieldBits[i])
                    << "stamp " << v << " byte " << i;
        }
    }
}

} // namespace

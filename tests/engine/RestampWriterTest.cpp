// SPDX-License-Identifier: Zlib
// The re-stamping copy, through whole runs on files: the target's bytes,
// to the bit, and the discontinuity lines. Expected packs are built anew
// with the expected clock values, so that every other byte is compared too.
#include <gtest/gtest.h>

#include <vector>

#include "JobRun.h"
#include "PackBuilder.h"
#include "RepairModel.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "TestFiles.h"
#include "repair/PackLayout.h"
#include "repair/Restamp.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

struct Clocks {
    int64_t llScr;
    int32_t nRate;
    int64_t llPts; // -1: no stamps
    int64_t llDts; // -1: PTS only
};

// One video packet with the stamps, then padding.
Bytes MakePack(const Clocks &c)
{
    return PackBuilder().Scr(c.llScr).MuxRate(c.nRate).Pes(0xE0, c.llPts, c.llDts, c.llDts >= 0 ? 10 : 5, 900).Build();
}

Bytes MakeStream(const std::vector<Clocks> &packs)
{
    Bytes out;
    for (const Clocks &c : packs) {
        Bytes p = MakePack(c);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A pack whose PTS follows its SCR by half a second.
Clocks At(int64_t llScr, int32_t nRate = 25200)
{
    return Clocks{llScr, nRate, llScr + 45000, -1};
}

struct RunOutcome {
    RunResult run;
    Bytes target;
    std::vector<std::string> jumps;
};

RunOutcome Repair(const Bytes &src)
{
    TempDir dir;
    WriteBytes(dir / "in.vob", src);
    RunOutcome o;
    o.run = RepairFile(dir / "in.vob", dir / "out.vob");
    o.target = ReadBytes(dir / "out.vob");
    o.jumps = LinesStartingWith(o.run.diagnostics, "new cell pos");
    return o;
}

TEST(RestampWriter, WorkedExample)
{
    const Bytes first = MakePack({1000000, 25200, 1045000, 1041400});
    const Bytes second = MakePack({1000146, 25200, 1046000, -1});
    // The layout the example gives, in the source.
    ASSERT_EQ(Bytes(first.begin() + 4, first.begin() + 9), (Bytes{0x44, 0x00, 0xF6, 0x12, 0x04}));
    ASSERT_EQ(Bytes(first.begin() + 23, first.begin() + 28), (Bytes{0x31, 0x00, 0x3F, 0xE4, 0x11}));
    ASSERT_EQ(Bytes(first.begin() + 28, first.begin() + 33), (Bytes{0x11, 0x00, 0x3F, 0xC7, 0xF1}));

    const RunOutcome o = Repair(Concat({Bytes(4096, 0x00), first, second}));
    ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
    ASSERT_EQ(o.target.size(), size_t(4096));
    EXPECT_EQ(Bytes(o.target.begin() + 4, o.target.begin() + 9), (Bytes{0x44, 0x00, 0x04, 0x04, 0x9C}));
    EXPECT_EQ(Bytes(o.target.begin() + 23, o.target.begin() + 28), (Bytes{0x31, 0x00, 0x03, 0x60, 0xB7}));
    EXPECT_EQ(Bytes(o.target.begin() + 28, o.target.begin() + 33), (Bytes{0x11, 0x00, 0x03, 0x44, 0x97}));
    EXPECT_EQ(ReadScr(&o.target[2048]), 293);
    EXPECT_EQ(ReadTimeStamp(&o.target[2048 + 23]), 46147);
    EXPECT_EQ(o.target, MakeStream({{147, 25200, 45147, 41547}, {293, 25200, 46147, -1}}));

    const SearchTrace search = ModelSearch(Concat({Bytes(4096, 0x00), first, second}));
    EXPECT_EQ(o.run.diagnostics,
              ExpectedDiagnostics(search, {"new cell pos = 4096, prev scr = 0, cur scr = 1000000\n"}));
}

struct Jump {
    int nPack;
    int64_t llPrev, llCur;
};

struct ClockCase {
    const char *pszName;
    std::vector<Clocks> source;
    std::vector<Clocks> target;
    std::vector<Jump> jumps;
};

const int64_t kTwo33 = int64_t(1) << 33;

const ClockCase kClockCases[] = {
    {"first SCR 90000: no discontinuity", {At(90000), At(90146), At(90292)}, {At(90000), At(90146), At(90292)}, {}},
    {"first SCR 90001 starts at 147", {At(90001), At(90147), At(90293)}, {At(147), At(293), At(439)}, {{0, 0, 90001}}},
    {"step +90000", {At(1000), At(91000), At(91146)}, {At(1000), At(91000), At(91146)}, {}},
    {"step 0", {At(1000), At(1000), At(1146)}, {At(1000), At(1000), At(1146)}, {}},
    {"step +90001", {At(1000), At(91001), At(91147)}, {At(1000), At(1147), At(1293)}, {{1, 1000, 91001}}},
    {"step -1", {At(1000), At(999), At(1145)}, {At(1000), At(1147), At(1293)}, {{1, 1000, 999}}},
    {"rates 0 and 0: 146", {At(1000, 0), At(500000, 0)}, {At(1000, 0), At(1147, 0)}, {{1, 1000, 500000}}},
    {"rates 0 and 1: 3686400", {At(1000, 0), At(500000, 1)}, {At(1000, 0), At(3687401, 1)}, {{1, 1000, 500000}}},
    {"rates 25200 and 1: the previous wins", {At(1000), At(500000, 1)}, {At(1000), At(1147, 1)}, {{1, 1000, 500000}}},
    {"first pack at rate 1", {At(500000, 1), At(500000, 1)}, {At(3686401, 1), At(3686401, 1)}, {{0, 0, 500000}}},
    {"rate 3686400: 1", {At(1000, 3686400), At(500000)}, {At(1000, 3686400), At(1002)}, {{1, 1000, 500000}}},
    {"rate 3686401: 0", {At(1000, 3686401), At(500000)}, {At(1000, 3686401), At(1001)}, {{1, 1000, 500000}}},
    {"largest rate: 0", {At(1000, 0x3FFFFF), At(500000)}, {At(1000, 0x3FFFFF), At(1001)}, {{1, 1000, 500000}}},
    {"clock wraps at 2^33",
     {{kTwo33 - 10, 25200, -1, -1}, {5, 25200, -1, -1}, {151, 25200, -1, -1}},
     {{147, 25200, -1, -1}, {294, 25200, -1, -1}, {440, 25200, -1, -1}},
     {{0, 0, kTwo33 - 10}, {1, kTwo33 - 10, 5}}},
    {"PTS below 0 wraps",
     {{1000000, 25200, 100, -1}, At(1000146)},
     {{147, 25200, 8588934839, -1}, At(293)},
     {{0, 0, 1000000}}},
    {"DTS past 2^33 wraps",
     {{50000, 25200, 95000, -1}, {10, 25200, 8589934000, 8589934589}, At(156)},
     {{50000, 25200, 95000, -1}, {50147, 25200, 49545, 50134}, At(50293)},
     {{1, 50000, 10}}},
};

// After a jump, a stamp in the pack's last packet (not its first) moves
// with the rest of the pack's clock.
TEST(RestampWriter, StampInTheLastPacketOfAPackMovesToo)
{
    auto pack = [](int64_t llScr, int64_t llPts) {
        return PackBuilder().Scr(llScr).Pes(0xE0, -1, -1, 0, 600).Pes(0xBD, llPts, -1, 5, 300).Build();
    };
    const Bytes src = Concat({pack(1000, 46000), pack(1146, 46100), pack(900000, 945000), pack(900146, 945100)});
    const RunOutcome o = Repair(src);
    ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
    ASSERT_EQ(o.target.size(), src.size());
    ASSERT_EQ(o.jumps.size(), 1u);
    // The second packet's PTS lies after the pack header, the first packet
    // (6 + 3 + 600 bytes) and its own head of 9.
    const size_t nPts = 14 + 6 + 3 + 600 + 9;
    const int64_t llOffset = (1146 + 147) - 900000;
    EXPECT_EQ(ReadTimeStamp(&o.target[nPts]), 46000);
    EXPECT_EQ(ReadTimeStamp(&o.target[2 * 2048 + nPts]), 945000 + llOffset);
    EXPECT_EQ(ReadTimeStamp(&o.target[3 * 2048 + nPts]), 945100 + llOffset);
    EXPECT_EQ(ReadScr(&o.target[3 * 2048]), 900146 + llOffset);
}

TEST(RestampWriter, ClockTable)
{
    for (const ClockCase &c : kClockCases) {
        SCOPED_TRACE(c.pszName);
        const RunOutcome o = Repair(MakeStream(c.source));
        ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
        EXPECT_EQ(o.target, MakeStream(c.target));
        std::vector<std::string> want;
        for (const Jump &j : c.jumps)
            want.push_back(DiscontinuityLine(j.nPack * 2048, j.llPrev, j.llCur));
        EXPECT_EQ(o.jumps, want);
    }
}

TEST(RestampWriter, PackDuration)
{
    const struct {
        int32_t nRate;
        int64_t llTicks;
    } kRates[] = {{25200, 146}, {1, 3686400}, {2, 1843200}, {3686400, 1}, {3686401, 0}, {0x3FFFFF, 0}};
    for (const auto &r : kRates)
        EXPECT_EQ(PackDuration(r.nRate), r.llTicks) << r.nRate;
}

// One packet of nLength with the given bytes 6 to 8 and, as far as the
// packet reaches, a PTS at 9 and a DTS at 14; then padding.
struct Entry {
    uint8_t nId, nByte6, nFlags, nHeader;
    uint16_t nLength;
};

Bytes GuardPack(int64_t llScr, const Entry &e, int64_t llPts, int64_t llDts)
{
    Bytes pack = PackBuilder().Scr(llScr).Packet(e.nId, e.nLength, 0x33).Build();
    uint8_t entry[19] = {};
    entry[6] = e.nByte6;
    entry[7] = uint8_t(e.nFlags << 6);
    entry[8] = e.nHeader;
    EncodeTimeStamp(entry + 9, e.nFlags == 3 ? 3 : 2, llPts);
    EncodeTimeStamp(entry + 14, 1, llDts);
    for (int i = 6; i < 19 && i < 6 + e.nLength; ++i)
        pack[size_t(14 + i)] = entry[i];
    return pack;
}

struct GuardCase {
    const char *pszName;
    Entry entry;
    bool bPts, bDts; // re-stamped
};

const GuardCase kGuardCases[] = {
    {"'10' H 5 L 8", {0xE0, 0x81, 2, 5, 8}, true, false},
    {"'10' H 4 L 8", {0xE0, 0x81, 2, 4, 8}, false, false},
    {"'10' H 5 L 7", {0xE0, 0x81, 2, 5, 7}, false, false},
    {"'10' H 6 L 8", {0xE0, 0x81, 2, 6, 8}, false, false},
    {"'10' H 10 L 13: PTS only", {0xE0, 0x81, 2, 10, 13}, true, false},
    {"'11' H 10 L 13", {0xE0, 0x81, 3, 10, 13}, true, true},
    {"'11' H 9 L 13", {0xE0, 0x81, 3, 9, 13}, false, false},
    {"'11' H 10 L 12", {0xE0, 0x81, 3, 10, 12}, false, false},
    {"'11' H 10 L 1000", {0xE0, 0x81, 3, 10, 1000}, true, true},
    {"'01'", {0xE0, 0x81, 1, 10, 13}, false, false},
    {"'00'", {0xE0, 0x81, 0, 10, 13}, false, false},
    {"byte 6 '00'", {0xE0, 0x01, 3, 10, 13}, false, false},
    {"byte 6 '01'", {0xE0, 0x41, 3, 10, 13}, false, false},
    {"byte 6 '11'", {0xE0, 0xC1, 3, 10, 13}, false, false},
    {"L 3", {0xE0, 0x81, 3, 0, 3}, false, false},
    {"L 2", {0xE0, 0x81, 3, 10, 2}, false, false},
    {"L 1", {0xE0, 0x81, 3, 10, 1}, false, false},
    {"L 0", {0xE0, 0x81, 3, 10, 0}, false, false},
    {"id 0xBD", {0xBD, 0x81, 3, 10, 13}, true, true},
    {"id 0xC0", {0xC0, 0x81, 2, 5, 8}, true, false},
    {"id 0xFA", {0xFA, 0x81, 3, 10, 13}, true, true},
    {"id 0xBC", {0xBC, 0x81, 3, 10, 13}, false, false},
    {"id 0xBE", {0xBE, 0x81, 3, 10, 13}, false, false},
    {"id 0xBF", {0xBF, 0x81, 3, 10, 13}, false, false},
    {"id 0xF0", {0xF0, 0x81, 3, 10, 13}, false, false},
    {"id 0xF1", {0xF1, 0x81, 3, 10, 13}, false, false},
    {"id 0xF2", {0xF2, 0x81, 3, 10, 13}, false, false},
    {"id 0xF8", {0xF8, 0x81, 3, 10, 13}, false, false},
    {"id 0xFF", {0xFF, 0x81, 3, 10, 13}, false, false},
};

// The first pack has the SCR 1000000, so the offset is -999853 and every
// stamp that is re-stamped moves by it.
TEST(RestampWriter, PacketGuards)
{
    const int64_t llPts = 1045000, llDts = 1041400, llOffset = -999853;
    for (const GuardCase &c : kGuardCases) {
        SCOPED_TRACE(c.pszName);
        const Bytes src = GuardPack(1000000, c.entry, llPts, llDts);
        ASSERT_TRUE(IsValidPack(src.data()));
        const RunOutcome o = Repair(Concat({src, CleanStream(1, 1000146)}));
        ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
        const Bytes want =
            GuardPack(147, c.entry, c.bPts ? llPts + llOffset : llPts, c.bDts ? llDts + llOffset : llDts);
        EXPECT_EQ(o.target, Concat({want, CleanStream(1, 293)}));
    }
}

// A system header is passed by, also one whose bytes read as a PES header
// would pass every test: rate_bound 24581 makes byte 7 0xC0 ('11') and byte
// 8 11, and header_length 18 leaves room, so bytes 9 to 18 would be taken
// for a PTS and a DTS.
TEST(RestampWriter, SystemHeaderUnchanged)
{
    for (int32_t nRateBound : {24581, 25200}) {
        SCOPED_TRACE(nRateBound);
        auto pack = [&](int64_t llScr, int64_t llPts) {
            return PackBuilder().Scr(llScr).SystemHeader(nRateBound, 18).Pes(0xE0, llPts, -1, 5, 900).Build();
        };
        const Bytes src = pack(1000000, 1045000);
        const uint8_t *h = &src[14];
        ASSERT_EQ(h[3], 0xBB);
        ASSERT_EQ(h[6] >> 6, 2);
        if (nRateBound == 24581) {
            ASSERT_EQ(h[7] >> 6, 3);
            ASSERT_EQ(h[8], 11);
        } else {
            ASSERT_EQ(h[8], 225);
        }
        const RunOutcome o = Repair(Concat({src, CleanStream(1, 1000146)}));
        ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
        EXPECT_EQ(o.target, Concat({pack(147, 45147), CleanStream(1, 293)}));
        EXPECT_EQ(Bytes(o.target.begin() + 14, o.target.begin() + 14 + 24),
                  Bytes(src.begin() + 14, src.begin() + 14 + 24));
    }
}

// The SCR extension, every marker bit and the prefixes stay as the source
// had them; only the clock value bits change.
TEST(RestampWriter, ExtensionAndMarkerBitsPreserved)
{
    Bytes src = PackBuilder().Scr(1000000).Pes(0xE0, 1045000, 1041400, 10, 900).Build();
    // Extension 0x1A5 and marker bits 0 in the pack header; marker bits 0
    // in both stamps.
    src[4] &= ~0x04;
    src[6] &= ~0x04;
    src[8] = uint8_t((src[8] & 0xF8) | (0x1A5 >> 7));
    src[9] = uint8_t((0x1A5 & 0x7F) << 1);
    for (size_t at : {size_t(23), size_t(25), size_t(27), size_t(28), size_t(30), size_t(32)})
        src[at] &= ~0x01;
    ASSERT_TRUE(IsValidPack(src.data()));
    const RunOutcome o = Repair(Concat({src, CleanStream(1, 1000146)}));
    ASSERT_EQ(o.run.nRetCode, REPAIR_OK);
    ASSERT_EQ(o.target.size(), size_t(4096));
    const uint8_t *t = o.target.data();
    EXPECT_EQ(ReadScr(t), 147);
    EXPECT_EQ(ReadTimeStamp(t + 23), 45147);
    EXPECT_EQ(ReadTimeStamp(t + 28), 41547);
    for (size_t i = 0; i < 2048; ++i) {
        uint8_t nField = 0;
        if (i >= 4 && i <= 8)
            nField = kScrFieldBits[i - 4];
        else if (i >= 23 && i <= 32)
            nField = kStampFieldBits[(i - 23) % 5];
        EXPECT_EQ(t[i] & ~nField, src[i] & ~nField) << "byte " << i;
    }
}

} // namespace

// SPDX-License-Identifier: Zlib
// ddrescue mapfiles as ddrescue writes them, as people break them, and as
// we write them for ddrescue to go on from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "RescueMap.h"
#include "TestFiles.h"

using namespace pellicor::mapfile;
using pellicor::test::TempDir;

namespace {

const char kHeader[] = "# Mapfile. Created by GNU ddrescue version 1.27\n"
                       "# Command line: ddrescue -b2048 /dev/sr0 disc.iso disc.map\n"
                       "# current_pos  current_status  current_pass\n"
                       "0x00120000     -               4\n"
                       "#      pos        size  status\n";

// Ranges as plain pairs, which gtest can compare and print. Both ends are byte positions and the
// second is exclusive: 2048 bytes at 0 give {0, 2048}.
std::vector<std::pair<int64_t, int64_t>> Pairs(const std::vector<ByteRange> &v)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const ByteRange &r : v)
        out.push_back({r.llBegin, r.llEnd});
    return out;
}

TEST(RescueMap, EveryAreaNotFinishedIsUnread)
{
    RescueMap map;
    std::string strError;
    // Sizes come in hexadecimal, decimal and, with a leading 0, octal: 010000 is 4096. Only '+'
    // counts as read.
    ASSERT_TRUE(map.Parse(std::string(kHeader) + "0x00000000  0x00010000  +\n"
                                                 "0x00010000  0x00000800  -\n"
                                                 "0x00010800  0x00000800  /\n"
                                                 "0x00011000  0x00001000  +\n"
                                                 "0x00012000  4096  *\n"
                                                 "0x00013000  0x00010000  ?\n"
                                                 "0x00023000  010000  +\n",
                          strError))
        << strError;
    // The areas stay as listed; only Unread() joins neighbours. '-' and '/' become 0x10000 to
    // 0x11000, and '*' ends at 0x12000 + 4096 = 0x13000, where '?' takes over up to 0x23000.
    EXPECT_EQ(map.Areas().size(), 7u);
    EXPECT_EQ(map.Extent(), 0x23000 + 010000);
    EXPECT_EQ(Pairs(map.Unread()), (std::vector<std::pair<int64_t, int64_t>>{{0x10000, 0x11000}, {0x12000, 0x23000}}));
    // A range that ends where an unread one begins does not touch it; one byte more does. Bytes
    // past the extent, 0x24000, count as unread: 0x23000 + 010001 reaches one byte beyond it.
    const struct {
        int64_t llPos, llLength;
        bool bTouches;
    } kCases[] = {
        {0, 0x10000, false},      {0, 0x10001, true},       {0xF800, 0x800, false},  {0x10FFF, 1, true},
        {0x11000, 0x1000, false}, {0x23000, 010000, false}, {0x23000, 010001, true}, // past the map's end
        {0x22FFF, 2, true},       {0x11800, 0x1000, true},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(map.TouchesUnread(c.llPos, c.llLength), c.bTouches) << c.llPos << "+" << c.llLength;
}

TEST(RescueMap, GapsBetweenAreasWereNeverRead)
{
    RescueMap map;
    std::string strError;
    // A hole from 2048 to 8192 is no error, unlike an overlap.
    ASSERT_TRUE(map.Parse(std::string(kHeader) + "0 2048 +\n8192 2048 +\n", strError)) << strError;
    EXPECT_EQ(Pairs(map.Unread()), (std::vector<std::pair<int64_t, int64_t>>{{2048, 8192}}));
}

TEST(RescueMap, MalformedMapsNameTheirLine)
{
    // Lines are counted from 1, comments and blank ones included. 0x7FFFFFFFFFFFFFF0 fits a signed
    // 64-bit position, but 0x100 more does not, so the sum has to be checked as well as each
    // number. The ELF literal is split because E is a hex digit and would be taken into the \x7F
    // escape.
    const struct {
        const char *pszName;
        std::string strText;
        const char *pszError;
    } kCases[] = {
        {"unsorted", std::string(kHeader) + "0x1000 0x1000 +\n0x0 0x1000 +\n", "line 7: the areas are out of order"},
        {"overlapping", std::string(kHeader) + "0x0 0x1000 +\n0x800 0x1000 -\n",
         "line 7: the area overlaps the one before it"},
        {"bad status", std::string(kHeader) + "0x0 0x1000 x\n", "line 6: 'x' is not an area status (? * / - +)"},
        {"huge number", std::string(kHeader) + "0x0 0xFFFFFFFFFFFFFFFFFF +\n",
         "line 6: '0xFFFFFFFFFFFFFFFFFF' is too large"},
        {"past the end of positions", std::string(kHeader) + "0x7FFFFFFFFFFFFFF0 0x100 +\n",
         "line 6: the area ends past the largest position there is"},
        {"truncated line", std::string(kHeader) + "0x0 0x1000 +\n0x1000 0x10",
         "line 7: the line is cut short: 'position size status' expected"},
        {"not a number", std::string(kHeader) + "0x0 size +\n", "line 6: 'size' is not a number"},
        {"negative", std::string(kHeader) + "0x0 -5 +\n", "line 6: '-5' is not a position or size"},
        {"bad current status", "# a map\n0x0 X 1\n", "line 2: 'X' is not a status of ddrescue's (? * / - F G +)"},
        {"no status line", "# only comments\n\n", "line 2: no status line: this is not a ddrescue mapfile"},
        {"not a mapfile at all",
         "\x7F"
         "ELF\x02\x01\n",
         "line 1: the status line must be 'position status [pass]'"},
    };
    for (const auto &c : kCases) {
        RescueMap map;
        std::string strError;
        EXPECT_FALSE(map.Parse(c.strText, strError)) << c.pszName;
        EXPECT_EQ(strError, c.pszError) << c.pszName;
        // Holds even where a good area came before the bad line, as in "unsorted": a failed parse
        // leaves no partial map.
        EXPECT_TRUE(map.Areas().empty()) << c.pszName;
    }
}

// ddrescue's own tool reads the map we write, and lists as bad exactly the
// sectors we could not read.
TEST(RescueMap, DdrescueReadsTheMapsWeWrite)
{
    if (std::system("ddrescuelog --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ddrescuelog missing (Debian gddrescue; scripts/install-deps.sh)";
    TempDir dir;
    // Sector 0, sectors 10 to 12 and the last of 100, so bad ranges touch both ends of the map.
    const std::vector<ByteRange> vBad = {{0, 2048}, {10 * 2048, 13 * 2048}, {99 * 2048, 100 * 2048}};
    const std::string strText = RescueMap::Format(100 * 2048, vBad, "pellicor repair --rescue in out");
    {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // ddrescuelog opens it.
        std::ofstream(dir.Path() / "ours.map") << strText;
    }
    RescueMap back;
    std::string strError;
    ASSERT_TRUE(back.Parse(strText, strError)) << strError;
    EXPECT_EQ(Pairs(back.Unread()), Pairs(vBad));

    // -l- lists the blocks with status '-', and -b2048 numbers them by sector. Error output is
    // joined in, so a complaint shows up in the failure message.
    const std::string strCommand = "ddrescuelog -b2048 -l- '" + (dir.Path() / "ours.map").string() + "' 2>&1";
    std::FILE *fp = popen(strCommand.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    std::string strListed;
    char szBuf[256];
    while (std::fgets(szBuf, sizeof szBuf, fp))
        strListed += szBuf;
    // Closed only after reading to the end, so the tool can finish writing; 0 means it exited
    // without an error.
    EXPECT_EQ(pclose(fp), 0) << strListed;
    EXPECT_EQ(strListed, "0\n10\n11\n12\n99\n");
}

} // namespace

// SPDX-License-Identifier: Zlib
// The first cell search, through whole runs on files: where the cell is
// found, every progress line with its value, and the copy's lines after it,
// against a model of the search that tests one offset at a time.
#include <gtest/gtest.h>

#include <functional>

#include "JobRun.h"
#include "RepairModel.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "TestFiles.h"

using namespace pellicor::test;

namespace {

const size_t kLoad = 204800;        // one read of the search
const size_t kLoadAdvance = 200705; // kLoad - 4095: where the next load begins

struct SearchCase {
    const char *pszName;
    std::function<Bytes()> make;
    int64_t llCell;      // where the cell must be found, -1 for none
    size_t nLines;       // how many progress lines the search prints
    int32_t nLow, nHigh; // progress range
    int64_t llFirstScr;  // SCR of the packs from the cell on, continuous after it
    size_t nCellPacks;   // packs from the cell on, all copied
};

Bytes Clean(int nPacks, int64_t llScr0)
{
    return CleanStream(nPacks, llScr0);
}

const SearchCase kCases[] = {
    {"cell at 0", [] { return Clean(3, 0); }, 0, 1, 7, 93, 0, 3},
    {"cell at 1",
     [] {
         return Concat({Junk(1, 1), Clean(3, 500000)});
     },
     1, 1, 0, 100, 500000, 3},
    {"source of exactly one cell", [] { return Clean(2, 0); }, 0, 1, 0, 100, 0, 2},
    {"source one byte short of a cell",
     [] {
         Bytes b = Clean(2, 0);
         b.pop_back();
         return b;
     },
     -1, 0, 0, 100, 0, 0},
    {"empty source", [] { return Bytes(); }, -1, 0, 0, 100, 0, 0},
    {"full load without a cell", [] { return Junk(kLoad, 2); }, -1, 99, 0, 100, 0, 0},
    {"full load without a cell, other range", [] { return Junk(kLoad, 3); }, -1, 99, -50, 250, 0, 0},
    {"cell ends with the last byte of the load",
     [] {
         return Concat({Junk(kLoad - 4096, 4), Clean(5, 0)});
     },
     int64_t(kLoad - 4096), 99, 0, 100, 0, 5},
    {"cell one byte further: found at index 0 of the next load",
     [] {
         return Concat({Junk(kLoad - 4095, 5), Clean(5, 0)});
     },
     int64_t(kLoadAdvance), 100, 0, 100, 0, 5},
    {"valid pack not followed by another",
     [] {
         return Concat({Junk(100, 6), Clean(1, 0), Junk(5, 7), Clean(3, 0)});
     },
     2153, 2, 0, 100, 0, 3},
    {"two valid packs with a stray byte between",
     [] {
         return Concat({Clean(1, 0), Junk(1, 8), Clean(1, 146), Junk(1, 9), Clean(2, 0)});
     },
     4098, 3, 0, 100, 0, 2},
    // The cell begins 2295 bytes before the end of the first load and ends
    // in the second; the second load reports indices 0 and 2048.
    {"cell straddles the end of a load",
     [] {
         return Concat({Junk(203000, 10), Clean(4, 0)});
     },
     203000, 101, 0, 1000000, 0, 4},
    // Junk over two whole loads: loads at 0, 200705 and 401410.
    {"cell in the third load",
     [] {
         return Concat({Junk(450000, 11), Clean(6, 3000000)});
     },
     450000, 99 + 99 + 24, 0, 100, 3000000, 6},
    {"junk in front longer than one read buffer",
     [] {
         return Concat({Junk(300000, 12), Clean(10, 7000000)});
     },
     300000, 148, 10, 20, 7000000, 10},
};

TEST(FirstCellSearch, WholeRuns)
{
    for (const SearchCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        const Bytes src = c.make();
        WriteBytes(dir / "in.vob", src);
        // The target exists beforehand: a run without a cell leaves it alone.
        WriteBytes(dir / "out.vob", Bytes{1, 2, 3});
        RunResult r = RepairFile(dir / "in.vob", dir / "out.vob", c.nLow, c.nHigh);

        const SearchTrace model = ModelSearch(src, c.nLow, c.nHigh);
        ASSERT_EQ(model.llCell, c.llCell);
        ASSERT_EQ(model.vProgress.size(), c.nLines);
        if (!model.vProgress.empty()) {
            EXPECT_EQ(model.vProgress.front(), c.nLow) << "the first line is the low end";
        }

        std::vector<std::string> vJumps;
        if (c.llCell >= 0 && c.llFirstScr > 90000)
            vJumps.push_back(DiscontinuityLine(c.llCell, 0, c.llFirstScr));
        EXPECT_EQ(r.diagnostics, ExpectedDiagnostics(model, vJumps));

        if (c.llCell < 0) {
            EXPECT_EQ(r.nRetCode, REPAIR_E_NO_CELL);
            EXPECT_TRUE(r.events.empty());
            EXPECT_EQ(ReadBytes(dir / "out.vob"), (Bytes{1, 2, 3}));
            if (!model.vProgress.empty()) {
                EXPECT_EQ(r.nProgress, model.vProgress.back());
            }
        } else {
            EXPECT_EQ(r.nRetCode, REPAIR_OK);
            // From the cell on the source is clean: copied whole, its clock
            // restarting at 147 when it began above one second.
            const int64_t llScr0 = c.llFirstScr > 90000 ? 147 : c.llFirstScr;
            EXPECT_EQ(ReadBytes(dir / "out.vob"), CleanStream(int(c.nCellPacks), llScr0));
        }
    }
}

// A full load without a cell reports exactly the 99 buffer indices 0 to
// 200704, and the next load begins 200705 bytes on: its first line is the
// progress at that offset.
TEST(FirstCellSearch, LineOffsetsAcrossLoads)
{
    const Bytes src = Junk(2 * kLoad, 13);
    const SearchTrace model = ModelSearch(src);
    ASSERT_EQ(model.vLineOffset.size(), size_t(99 + 99 + 2));
    for (size_t j = 0; j < 99; ++j)
        EXPECT_EQ(model.vLineOffset[j], int64_t(j * 2048));
    EXPECT_EQ(model.vLineOffset[99], int64_t(kLoadAdvance));
    EXPECT_EQ(model.vLineOffset[99 + 98], int64_t(kLoadAdvance + 98 * 2048));
    // Third load: 409600 - 401410 = 8190 bytes, indices 0 and 2048.
    EXPECT_EQ(model.vLineOffset[99 + 99], int64_t(2 * kLoadAdvance));
    EXPECT_EQ(model.vLineOffset[99 + 100], int64_t(2 * kLoadAdvance + 2048));

    TempDir dir;
    WriteBytes(dir / "in.vob", src);
    RunResult r = RepairFile(dir / "in.vob", dir / "out.vob", 0, 1000000);
    EXPECT_EQ(r.nRetCode, REPAIR_E_NO_CELL);
    EXPECT_EQ(r.diagnostics, ExpectedDiagnostics(ModelSearch(src, 0, 1000000)));
    EXPECT_FALSE(pellicor::test::fs::exists(dir / "out.vob"));
}

} // namespace

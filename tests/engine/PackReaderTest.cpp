// SPDX-License-Identifier: Zlib
// The pack reader, through whole runs on files: which packs reach the
// target and the progress events sent on the way, against a model that
// tests one candidate at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "JobRun.h"
#include "RepairModel.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "TestFiles.h"

using namespace pellicor::test;

namespace {

Bytes Packs(const Bytes &stream, int nFrom, int nTo)
{
    return Bytes(stream.begin() + nFrom * 2048, stream.begin() + nTo * 2048);
}

// The clean stream with nJunk bytes of junk after its first nAt packs.
Bytes Inserted(const Bytes &clean, int nAt, size_t nJunk)
{
    const int nPacks = int(clean.size() / 2048);
    return Concat({Packs(clean, 0, nAt), Junk(nJunk, nJunk), Packs(clean, nAt, nPacks)});
}

struct ReaderCase {
    std::string name;
    Bytes source;
    Bytes target; // what the copy must write
    int32_t nHigh;
    int nProgressEvents; // -1: whatever the model says
};

std::vector<ReaderCase> Cases()
{
    const Bytes clean250 = CleanStream(250);
    const Bytes clean150 = CleanStream(150);
    const Bytes clean10 = CleanStream(10);
    std::vector<ReaderCase> v;
    // 250 packs: two full buffers and a half one; one event before each.
    v.push_back({"clean stream", clean250, clean250, 1000000, 250});
    v.push_back({"clean stream, default range", clean10, clean10, 100, 10});
    v.push_back({"one damaged pack between good ones",
                 Concat({Packs(clean10, 0, 5), Junk(2048, 1), Packs(clean10, 6, 10)}),
                 Concat({Packs(clean10, 0, 5), Packs(clean10, 6, 10)}), 1000000, -1});
    v.push_back({"one zeroed pack between good ones",
                 Concat({Packs(clean10, 0, 5), Bytes(2048, 0), Packs(clean10, 6, 10)}),
                 Concat({Packs(clean10, 0, 5), Packs(clean10, 6, 10)}), 100, -1});
    for (size_t n : {size_t(1), size_t(5), size_t(2047), size_t(2048), size_t(2049), size_t(4095), size_t(4097),
                     size_t(10000), size_t(204799), size_t(204800), size_t(204801)}) {
        v.push_back(
            {std::to_string(n) + " bytes inserted after pack 3", Inserted(clean150, 3, n), clean150, 1000000, -1});
    }
    // One byte after pack 10: the pack that would end one byte past the
    // first buffer is tested at cursor 0 after the refill.
    v.push_back(
        {"pack straddling the buffer end is read after the refill", Inserted(clean150, 10, 1), clean150, 1000000, -1});
    // The cell at 3: each buffer holds whole packs, the last one ending on
    // its last byte, while no pack is in step with 2048 in the file.
    v.push_back({"pack ends on the last byte of the buffer", Concat({Junk(3, 2), clean150}), clean150, 1000000, 150});
    // The second buffer is short (50 packs and 5 bytes); its last pack ends
    // on its last byte.
    v.push_back({"pack ends on the last byte of a short buffer", Inserted(clean150, 120, 5), clean150, 1000000, -1});
    // The last refill holds exactly one pack: it is copied, not taken for
    // the end.
    const Bytes clean101 = CleanStream(101);
    v.push_back({"last refill of exactly one pack", clean101, clean101, 1000000, 101});
    v.push_back({"tail of 2047 bytes dropped", Concat({clean10, Bytes(clean150.begin(), clean150.begin() + 2047)}),
                 clean10, 100, 10});
    v.push_back({"tail of 1 byte dropped", Concat({clean10, Bytes(1, 0x00)}), clean10, 100, 10});
    v.push_back(
        {"tail of 2047 bytes after a full buffer dropped",
         Concat({Packs(clean150, 0, 100), Bytes(clean150.begin() + 100 * 2048, clean150.begin() + 101 * 2048 - 1)}),
         Packs(clean150, 0, 100), 1000000, 100});
    return v;
}

TEST(PackReader, WholeRuns)
{
    for (const ReaderCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "in.vob", c.source);
        RunResult r = RepairFile(dir / "in.vob", dir / "out.vob", 0, c.nHigh);
        ASSERT_EQ(r.nRetCode, REPAIR_OK);
        EXPECT_EQ(ReadBytes(dir / "out.vob"), c.target);

        const SearchTrace search = ModelSearch(c.source, 0, c.nHigh);
        const ReaderTrace model = ModelReader(c.source, search.llCell, 0, c.nHigh);
        EXPECT_EQ(model.vPacks.size() * 2048, c.target.size()) << "model";
        if (c.nProgressEvents >= 0) {
            EXPECT_EQ(model.vProgress.size(), size_t(c.nProgressEvents)) << "model";
        }

        ASSERT_FALSE(r.events.empty());
        std::vector<int32_t> vSeen;
        for (size_t i = 0; i + 1 < r.events.size(); ++i) {
            EXPECT_EQ(r.events[i].nEvent, uint32_t(REPAIR_EVENT_PROGRESS)) << "event " << i;
            EXPECT_EQ(r.events[i].nReserved, 0u);
            EXPECT_EQ(r.events[i].pUserData, r.events.back().pUserData);
            vSeen.push_back(int32_t(r.events[i].llValue));
        }
        EXPECT_EQ(vSeen, model.vProgress);
        // The end: the high end of the range, while the polled value stays
        // at the last progress computed, below it.
        EXPECT_EQ(r.events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
        EXPECT_EQ(r.events.back().llValue, c.nHigh);
        EXPECT_EQ(r.events.back().nReserved, 0u);
        ASSERT_FALSE(model.vProgress.empty());
        EXPECT_EQ(r.nProgress, std::min(model.vProgress.back(), 9999));
        EXPECT_LT(model.vProgress.back(), c.nHigh);
    }
}

// On a clean stream from offset 0 the events are the progress at every
// pack's offset: pack j of 250 at range 0 to 1000000 gives 4000 j.
TEST(PackReader, CleanStreamEventValues)
{
    TempDir dir;
    WriteBytes(dir / "in.vob", CleanStream(250));
    RunResult r = RepairFile(dir / "in.vob", dir / "out.vob", 0, 1000000);
    ASSERT_EQ(r.events.size(), size_t(251));
    for (int j = 0; j < 250; ++j)
        EXPECT_EQ(r.events[size_t(j)].llValue, 4000 * j) << "pack " << j;
    EXPECT_EQ(r.events.back().llValue, 1000000);
    // The polled value is the last one, 996000, clamped.
    EXPECT_EQ(r.nProgress, 9999);
}

} // namespace

// SPDX-License-Identifier: Zlib
// Hostile paths and hostile sources through whole runs of the exported
// functions: each ends with its exact result code, and a run that fails
// before the copy leaves an existing target as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PackBuilder.h"
#include "RepairReference.h"
#include "SourceBytes.h"
#include "TestSeed.h"
#include "api/PellicorExt.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

// Whole seconds: every file system keeps them exactly.
const fs::file_time_type kOldTime =
    std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(48));
const Bytes kOldTarget(3000, 0xA5);

// One run through the exports with NULL allowed for either path; how many
// events it sent.
int32_t RunPaths(const pellicor_char16 *pszSrc, const pellicor_char16 *pszDst, size_t *pnEvents = nullptr)
{
    const RunResult r = RepairFile(pszSrc, pszDst);
    if (pnEvents)
        *pnEvents = r.events.size();
    return r.nRetCode;
}

void PlantOldTarget(const fs::path &p)
{
    WriteBytes(p, kOldTarget);
    fs::last_write_time(p, kOldTime);
}

void ExpectOldTarget(const fs::path &p)
{
    ASSERT_TRUE(fs::exists(p)) << p.u8string();
    EXPECT_EQ(ReadBytes(p), kOldTarget);
    EXPECT_EQ(fs::last_write_time(p), kOldTime);
}

PathString LongPath(const fs::path &dir)
{
    PathString p = ToLibraryPath(dir);
    for (int i = 0; i < 25; ++i)
        p += Utf16("/" + std::string(200, char('a' + i % 26)));
    return p;
}

TEST(BadPaths, EachEndsWithItsCode)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path src = dir / "source.vob";
    fs::copy_file(ntsc, src);
    const Bytes srcBytes = ReadBytes(src);
    const fs::path dst = dir / "target.vob";
    fs::create_directory(dir / "folder");
    const PathString good = ToLibraryPath(src), goodDst = ToLibraryPath(dst), empty;
    const PathString missing = ToLibraryPath(dir / "missing.vob"), folder = ToLibraryPath(dir / "folder");
    PathString lone = ToLibraryPath(dir.Path()) + Utf16("/lone-");
    lone.push_back(pellicor_char16(0xD800));
    lone += Utf16(".vob");
    const PathString longPath = LongPath(dir.Path());
    ASSERT_GT(longPath.size(), size_t(4096));

    struct Case {
        const char *pszName;
        const PathString *pSrc; // NULL: a NULL path
        const PathString *pDst;
        int32_t nCode;
        bool bOldTarget; // an old target stands at dst and must stay
    } cases[] = {
        {"source NULL", nullptr, &goodDst, REPAIR_E_NO_PATH, true},
        {"target NULL", &good, nullptr, REPAIR_E_NO_PATH, false},
        {"both NULL", nullptr, nullptr, REPAIR_E_NO_PATH, false},
        {"source empty", &empty, &goodDst, REPAIR_E_OPEN_SOURCE, true},
        {"target empty", &good, &empty, REPAIR_E_OPEN_TARGET, false},
        {"source missing", &missing, &goodDst, REPAIR_E_OPEN_SOURCE, true},
        {"source a folder", &folder, &goodDst, REPAIR_E_OPEN_SOURCE, true},
        {"target a folder", &good, &folder, REPAIR_E_OPEN_TARGET, false},
        {"source with an unpaired surrogate", &lone, &goodDst, REPAIR_E_OPEN_SOURCE, true},
        {"source path over 4096 bytes", &longPath, &goodDst, REPAIR_E_OPEN_SOURCE, true},
        {"target path over 4096 bytes", &good, &longPath, REPAIR_E_OPEN_TARGET, false},
        {"source is the target", &good, &good, REPAIR_E_OPEN_TARGET, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.bOldTarget)
            PlantOldTarget(dst);
        size_t nEvents = 1;
        int32_t nCode = RunPaths(c.pSrc ? c.pSrc->c_str() : nullptr, c.pDst ? c.pDst->c_str() : nullptr, &nEvents);
        EXPECT_EQ(nCode, c.nCode) << PellicorRetCodeName(nCode);
        EXPECT_EQ(nEvents, 0u);
        if (c.bOldTarget)
            ExpectOldTarget(dst);
        EXPECT_EQ(ReadBytes(src), srcBytes);
        std::error_code ec;
        fs::remove(dst, ec);
    }
}

#ifndef _WIN32
// On Windows an unpaired surrogate is a legal file name unit; POSIX names
// are UTF-8, which cannot hold one.
TEST(BadPaths, TargetWithAnUnpairedSurrogateIsRefused)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    PathString lone = ToLibraryPath(dir.Path()) + Utf16("/lone-");
    lone.push_back(pellicor_char16(0xDC00));
    EXPECT_EQ(RunPaths(ToLibraryPath(ntsc).c_str(), lone.c_str()), REPAIR_E_OPEN_TARGET);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
#endif

TEST(BadPaths, NonAsciiNamesRepair)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const fs::path src = dir / "Überspielung-日本語-ñ.vob", dst = dir / "Ζ-目標-ü.vob";
    fs::copy_file(ntsc, src);
    EXPECT_EQ(RunPaths(ToLibraryPath(src).c_str(), ToLibraryPath(dst).c_str()), REPAIR_OK);
    EXPECT_EQ(ReadBytes(dst), FullRepair(ntsc));
}

TEST(BadPaths, DiscImageMembersEitherSide)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    const PathString member = ToLibraryPath(dir / "disc.ISO:VIDEO_TS/VTS_01_1");
    const fs::path dst = dir / "target.vob";
    PlantOldTarget(dst);
    EXPECT_EQ(RunPaths(member.c_str(), ToLibraryPath(dst).c_str()), REPAIR_E_NO_CELL);
    ExpectOldTarget(dst);
    size_t nEvents = 0;
    EXPECT_EQ(RunPaths(ToLibraryPath(ntsc).c_str(), member.c_str(), &nEvents), REPAIR_OK);
    EXPECT_GT(nEvents, 1u) << "the copy runs through, writing nothing";
    std::error_code ec;
    EXPECT_FALSE(fs::exists(dir / "disc.ISO", ec));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// 339 zero-length packets after a 14-byte header tile a pack exactly: the
// longest chain the pack rule can walk. bBreakLate makes the last one a
// byte too long.
Bytes TiledPack(bool bBreakLate)
{
    PackBuilder b;
    b.Scr(0).MuxRate(25200);
    for (int i = 0; i < 339; ++i)
        b.Packet(0xBA, 0); // each packet begins with a pack start code
    Bytes pack = b.Build();
    if (bBreakLate)
        pack[2047] = 1;
    return pack;
}

Bytes Adversarial()
{
    // Near-packs back to back, some shifted by a stray byte, one valid pack
    // followed only by near-packs: start codes every six bytes and chains
    // that break only at their very end, but no cell.
    Bytes nearPack = TiledPack(true), out;
    for (int i = 0; i < 120; ++i) {
        out.insert(out.end(), nearPack.begin(), nearPack.end());
        if (i % 7 == 3)
            out.push_back(0x00);
        if (i == 60) {
            Bytes good = TiledPack(false);
            out.insert(out.end(), good.begin(), good.end());
        }
    }
    return out;
}

TEST(BadSources, EachEndsWithItsCode)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes stream = ReadBytes(ntsc);
    struct Case {
        std::string name;
        Bytes src;
        int32_t nCode;
        size_t nTargetBytes; // of an OK run: the target is the source's start
    };
    std::vector<Case> cases = {
        {"empty", Bytes(), REPAIR_E_NO_CELL, 0},
        {"4095 bytes of a cell", Bytes(stream.begin(), stream.begin() + 4095), REPAIR_E_NO_CELL, 0},
        {"one cell of 4096 bytes", Bytes(stream.begin(), stream.begin() + 4096), REPAIR_OK, 4096},
        {"all zeros", Bytes(1 << 20, 0x00), REPAIR_E_NO_CELL, 0},
        {"all 0xFF", Bytes(1 << 20, 0xFF), REPAIR_E_NO_CELL, 0},
        {"start codes everywhere, chains breaking late", Adversarial(), REPAIR_E_NO_CELL, 0},
        {"two packs of 339 empty packets", Concat({TiledPack(false), TiledPack(false)}), REPAIR_OK, 4096},
    };
    // A megabyte of random bytes holds no cell, whatever the draw.
    std::mt19937_64 rng(TestSeed());
    for (int i = 0, n = ScaledCount(4, 1, 1); i < n; ++i) {
        Bytes random(1 << 20);
        for (uint8_t &b : random)
            b = uint8_t(rng());
        cases.push_back({"random bytes, draw " + std::to_string(i), random, REPAIR_E_NO_CELL, 0});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "source.vob", c.src);
        if (c.nCode != REPAIR_OK)
            PlantOldTarget(dir / "target.vob");
        int32_t nCode = RunPaths(ToLibraryPath(dir / "source.vob").c_str(), ToLibraryPath(dir / "target.vob").c_str());
        EXPECT_EQ(nCode, c.nCode) << PellicorRetCodeName(nCode);
        EXPECT_EQ(ReadBytes(dir / "source.vob"), c.src);
        if (c.nCode != REPAIR_OK)
            ExpectOldTarget(dir / "target.vob");
        else
            EXPECT_EQ(ReadBytes(dir / "target.vob"), Bytes(c.src.begin(), c.src.begin() + long(c.nTargetBytes)));
    }
}

// A source of more than 4 GiB, sparse: zeros, then a clean stream with a
// stretch of damage in it, all beyond the 32-bit offsets.
TEST(BadSources, CellAndDamageBeyondFourGiB)
{
    TempDir dir;
    const fs::path src = dir / "huge.vob";
    const int64_t llCell = (int64_t(1) << 32) + 12345;
    const Bytes clean = CleanStream(20);
    Bytes damaged = Concat({Bytes(clean.begin(), clean.begin() + 6 * PACK_SIZE), Bytes(777, 0xE7),
                            Bytes(clean.begin() + 6 * PACK_SIZE, clean.end()), Bytes(1000, 0x00)});
    {
        std::ofstream out(src, std::ios::binary);
        out.seekp(std::streamoff(llCell));
        out.write(reinterpret_cast<const char *>(damaged.data()), std::streamsize(damaged.size()));
        ASSERT_TRUE(out.good()) << "cannot make a sparse file over 4 GiB here";
    }
    ASSERT_EQ(int64_t(fs::file_size(src)), llCell + int64_t(damaged.size()));

    PELLICOR_HANDLE h = NewQuietJob(src, dir / "out.vob");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
    EXPECT_EQ(PellicorExt_GetStats(h).llFirstCellPos, llCell);
    EXPECT_EQ(PellicorExt_GetStats(h).llBytesSkipped, 777);
    EXPECT_EQ(PellicorExt_GetStats(h).llCopyEnd, llCell + int64_t(clean.size()) + 777);
    Pellicor_Uninit(h);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), clean);
}

} // namespace

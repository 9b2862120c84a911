// SPDX-License-Identifier: Zlib
// Whole runs with the layout kept, on real streams (ffmpeg's DVD muxer)
// whose navigation packs carry their own sector numbers as an authoring
// tool writes them, damaged the ways a disc is: the target has the sector
// count asked for, every pack the damage left whole stands at its own
// sector byte for byte, the clock never goes back, and ffmpeg reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "DamagedStream.h"
#include "JobRun.h"
#include "SourceBytes.h"
#include "TestFiles.h"
#include "TestSeed.h"
#include "repair/Restamp.h"
#include "repair/layout/NavPack.h"
#include "repair/salvage/PacketHead.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

// The stream as ffmpeg made it, with each navigation pack's nv_pck_lbn
// set to its sector (ffmpeg leaves it 0).
Bytes AuthoredStream(const fs::path &path)
{
    Bytes b = ReadBytes(path);
    for (size_t at = 0; at + PACK_SIZE <= b.size(); at += PACK_SIZE)
        if (IsNavPack(&b[at]))
            WriteNavSector(&b[at], int64_t(at / PACK_SIZE));
    return b;
}

struct RunCase {
    const char *pszName;
    std::function<void(DamagedStream &, std::mt19937_64 &)> damage;
    // The sector count is given (as a title set's IFO tells it), not taken
    // from the source's length: bytes were lost or inserted.
    bool bGiveSectors;
    // Bits flipped: a plain copy keeps packs whose SCR a flip moved.
    bool bClockHit;
};

size_t NthNav(const Bytes &b, int n)
{
    for (size_t s = 0; (s + 1) * PACK_SIZE <= b.size(); ++s)
        if (IsNavPack(&b[s * PACK_SIZE]) && n-- == 0)
            return s;
    return 0;
}

const RunCase kCases[] = {
    {"undamaged", [](DamagedStream &, std::mt19937_64 &) {}, false, false},
    {"zeroed sectors inside",
     [](DamagedStream &d, std::mt19937_64 &) {
         d.Overwrite(100 * PACK_SIZE, Zeros(5 * PACK_SIZE));
         d.Overwrite(400 * PACK_SIZE, Zeros(PACK_SIZE));
     },
     false, false},
    {"damage before the first cell", [](DamagedStream &d, std::mt19937_64 &) { d.Overwrite(0, Zeros(4 * PACK_SIZE)); },
     false, false},
    {"a navigation pack zeroed",
     [](DamagedStream &d, std::mt19937_64 &) { d.Overwrite(NthNav(d.Data(), 5) * PACK_SIZE, Zeros(PACK_SIZE)); }, false,
     false},
    {"bytes deleted",
     [](DamagedStream &d, std::mt19937_64 &) {
         d.Erase(200 * PACK_SIZE + 700, 1500);
         d.Erase(500 * PACK_SIZE + 100, 3000);
     },
     true, false},
    {"bytes inserted",
     [](DamagedStream &d, std::mt19937_64 &rng) {
         d.Insert(300 * PACK_SIZE + 500, Junk(1500, rng()));
         d.Insert(600 * PACK_SIZE + 1500 + 2048, Junk(5000, rng()));
     },
     true, false},
    {"bit flips",
     [](DamagedStream &d, std::mt19937_64 &rng) {
         for (int i = 0; i < 200; ++i)
             d.FlipBit(size_t(rng() % (d.Size() * 8)));
     },
     false, true},
};

struct Placed {
    int64_t llSector;
    int32_t nCount, nKind;
};

struct LayoutOutcome {
    int32_t nCode = 0;
    Bytes target;
    PellicorExtLayoutStats layout = {};
    std::vector<Placed> vPlaced;
    std::vector<int64_t> vSalvagedAt; // the source offsets salvage told
};

void OnPlaced(void *pContext, int64_t, int64_t llSector, int32_t nCount, int32_t nKind)
{
    static_cast<LayoutOutcome *>(pContext)->vPlaced.push_back({llSector, nCount, nKind});
}

void OnSalvage(void *pContext, int64_t llOffset, int32_t)
{
    static_cast<LayoutOutcome *>(pContext)->vSalvagedAt.push_back(llOffset);
}

LayoutOutcome RunKeepingLayout(const fs::path &in, const fs::path &out, bool bSalvage, int64_t llSectors)
{
    LayoutOutcome o;
    const PathString src = ToLibraryPath(in), dst = ToLibraryPath(out);
    PELLICOR_HANDLE h = Pellicor_Init(src.c_str(), dst.c_str());
    PellicorExtObserver observer = {};
    observer.pContext = &o;
    observer.pfnPlaced = &OnPlaced;
    observer.pfnSalvage = &OnSalvage;
    PellicorExtSettings settings = QuietSettings();
    settings.bSalvage = bSalvage ? 1 : 0;
    settings.bKeepLayout = 1;
    settings.llLayoutSectors = llSectors;
    settings.pObserver = &observer;
    PellicorExt_Configure(h, &settings);
    o.nCode = RunToEnd(h);
    o.layout = PellicorExt_GetLayoutStats(h);
    Pellicor_Uninit(h);
    o.target = ReadBytes(out);
    return o;
}

bool IsPaddingPack(const uint8_t *p)
{
    return IsValidPack(p) && p[PACK_HEADER_SIZE + 3] == 0xBE && PacketLength(p + PACK_HEADER_SIZE) == 2028 &&
           p[PACK_SIZE - 1] == 0xFF;
}

#ifndef _WIN32
// The exit status of a shell command, -1 when it did not run.
int Shell(const std::string &cmd)
{
    const int n = std::system(cmd.c_str());
    return n != -1 && WIFEXITED(n) ? WEXITSTATUS(n) : -1;
}
#endif

void CheckStream(const std::string &name)
{
    const fs::path path = StreamPath(name);
    ASSERT_FALSE(path.empty());
    const Bytes clean = AuthoredStream(path);
    const size_t nSectors = clean.size() / PACK_SIZE;
    std::mt19937_64 rng(TestSeed());
    for (const RunCase &c : kCases) {
        DamagedStream d(clean);
        c.damage(d, rng);
        TempDir dir;
        WriteBytes(dir / "in.vob", d.Data());
        for (const bool bSalvage : {false, true}) {
            SCOPED_TRACE(name + ": " + c.pszName + (bSalvage ? ", salvage" : ""));
            const LayoutOutcome o =
                RunKeepingLayout(dir / "in.vob", dir / "out.vob", bSalvage, c.bGiveSectors ? int64_t(nSectors) : 0);
            ASSERT_EQ(o.nCode, REPAIR_OK);
            ASSERT_EQ(o.target.size(), nSectors * PACK_SIZE);
            EXPECT_EQ(o.layout.llSectors, int64_t(nSectors));
            if (std::string(c.pszName) == "undamaged") {
                EXPECT_TRUE(o.target == clean) << "an undamaged stream comes out as it went in";
            }

            int64_t llPadding = 0;
            for (size_t s = 0; s < nSectors; ++s) {
                const uint8_t *p = &o.target[s * PACK_SIZE];
                ASSERT_TRUE(IsValidPack(p)) << "sector " << s;
                // Salvage may mend a whole pack (fit the frame a gap tore):
                // it tells so at the pack.
                const bool bMended =
                    std::find(o.vSalvagedAt.begin(), o.vSalvagedAt.end(), d.At(s)) != o.vSalvagedAt.end();
                if (d.At(s) >= 0 && !bMended) {
                    EXPECT_TRUE(std::equal(p, p + PACK_SIZE, &clean[s * PACK_SIZE])) << "sector " << s;
                }
                const bool bPadding = IsPaddingPack(p) && !IsPaddingPack(&clean[s * PACK_SIZE]);
                llPadding += bPadding;
                // The clock never goes back: at padding in any case, and
                // anywhere unless a flip moved a kept pack's SCR.
                if (s > 0 && (bPadding || !c.bClockHit || bSalvage)) {
                    EXPECT_GE(ReadScr(p), ReadScr(p - PACK_SIZE)) << "sector " << s;
                }
            }
            EXPECT_EQ(o.layout.llPaddingPacks, llPadding);
            int64_t llTold = 0;
            for (const Placed &e : o.vPlaced)
                if (e.nKind == PELLICOR_EXT_PLACED_PADDING) {
                    llTold += e.nCount;
                    for (int64_t s = e.llSector; s < e.llSector + e.nCount; ++s)
                        EXPECT_TRUE(IsPaddingPack(&o.target[size_t(s) * PACK_SIZE])) << "told at " << s;
                }
            EXPECT_EQ(llTold, llPadding);
#ifndef _WIN32
            const std::string out = "'" + (dir / "out.vob").string() + "'";
            if (Shell("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0) {
                EXPECT_EQ(Shell("ffmpeg -nostdin -v quiet -i " + out + " -f null - >/dev/null 2>&1"), 0);
                // ffprobe finds video and audio, and the title's ten seconds.
                EXPECT_EQ(Shell("ffprobe -v quiet -show_entries format=nb_streams,duration -of csv=p=0 " + out +
                                " | awk -F, '$1 >= 2 && $2 > 9.5 { ok = 1 } END { exit !ok }'"),
                          0);
            }
#endif
        }
    }
}

TEST(LayoutRun, KeepsEverySectorOfAnNtscStreamInItsPlace)
{
    CheckStream("ntsc.vob");
}

TEST(LayoutRun, KeepsEverySectorOfAPalStreamInItsPlace)
{
    CheckStream("pal.vob");
}

// The copy without layout keeping is the one it was: a stream with a jump
// in its clock comes out re-stamped, with the layout kept it does not.
TEST(LayoutRun, KeepsTheClockOnlyWhenAsked)
{
    PELLICOR_REQUIRE_STREAM(path, "ntsc.vob");
    const Bytes clean = AuthoredStream(path);
    Bytes src = clean;
    const size_t nAt = 300 * PACK_SIZE;
    for (size_t at = nAt; at < src.size(); at += PACK_SIZE)
        RestampPack(&src[at], 5 * 90000);
    TempDir dir;
    WriteBytes(dir / "in.vob", src);
    const RunResult plain = RepairFile(dir / "in.vob", dir / "plain.vob");
    ASSERT_EQ(plain.nRetCode, REPAIR_OK);
    EXPECT_TRUE(ReadBytes(dir / "plain.vob") != src) << "the plain copy re-stamps the jump";
    for (const bool bSalvage : {false, true}) {
        const LayoutOutcome o = RunKeepingLayout(dir / "in.vob", dir / "kept.vob", bSalvage, 0);
        ASSERT_EQ(o.nCode, REPAIR_OK);
        EXPECT_TRUE(o.target == src) << (bSalvage ? "salvage" : "plain") << ": the clock is kept as it is";
    }
}

// Off by default, and off again on the same job once set on: the copy is
// the plain one, byte for byte.
TEST(LayoutRun, IsOffUnlessAskedOnTheSameJobToo)
{
    PELLICOR_REQUIRE_STREAM(path, "ntsc.vob");
    DamagedStream d(AuthoredStream(path));
    d.Overwrite(100 * PACK_SIZE, Zeros(3 * PACK_SIZE));
    TempDir dir;
    WriteBytes(dir / "in.vob", d.Data());
    ASSERT_EQ(RepairFile(dir / "in.vob", dir / "plain.vob").nRetCode, REPAIR_OK);
    const Bytes plain = ReadBytes(dir / "plain.vob");
    ASSERT_EQ(plain.size(), d.Size() - 3 * PACK_SIZE);

    const PathString src = ToLibraryPath(dir / "in.vob"), dst = ToLibraryPath(dir / "out.vob");
    PELLICOR_HANDLE h = Pellicor_Init(src.c_str(), dst.c_str());
    PellicorExtSettings settings = QuietSettings();
    settings.bKeepLayout = 1;
    ASSERT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
    ASSERT_EQ(RunToEnd(h), REPAIR_OK);
    EXPECT_EQ(ReadBytes(dir / "out.vob").size(), d.Size());
    EXPECT_EQ(PellicorExt_GetLayoutStats(h).llPaddingPacks, 3);
    settings.bKeepLayout = 0;
    ASSERT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
    ASSERT_EQ(RunToEnd(h), REPAIR_OK);
    EXPECT_TRUE(ReadBytes(dir / "out.vob") == plain);
    EXPECT_EQ(PellicorExt_GetLayoutStats(h).llSectors, 0);
    Pellicor_Uninit(h);

    EXPECT_EQ(PellicorExt_GetLayoutStats(nullptr).llSectors, 0);
}

} // namespace

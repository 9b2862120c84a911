// SPDX-License-Identifier: Zlib
// pellicor repair --dvd on damaged copies of the navigation tests' disc,
// damaged as media are (sectors zeroed, bits flipped, bytes lost, a
// rescue's unread areas), the command run as a user runs it: the folder it
// writes must play in the libdvdnav player as the clean disc does, scan
// clean, and burn to an image that plays the same.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>

#include "NavDisc.h"
#include "PackBuilder.h"
#include "TestSeed.h"

namespace pellicor {
namespace test {
namespace {

const int64_t kSector = 2048;

struct CommandOutcome {
    int nStatus = -1;
    std::string strOut; // stdout and stderr together
};

// Runs the pellicor command with the words given (none holds a quote).
CommandOutcome Pellicor(const std::vector<std::string> &vArgs)
{
    CommandOutcome o;
    const char *pszBin = std::getenv("PELLICOR_BIN");
    if (!pszBin || !*pszBin) {
        ADD_FAILURE() << "PELLICOR_BIN is not set";
        return o;
    }
    std::string strCommand = std::string("\"") + pszBin + "\"";
    for (const std::string &s : vArgs)
        strCommand += " \"" + s + "\"";
    FILE *p = popen((strCommand + " 2>&1").c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << strCommand;
        return o;
    }
    char sz[4096];
    while (std::fgets(sz, sizeof sz, p))
        o.strOut += sz;
    const int nWait = pclose(p);
    o.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    return o;
}

void ZeroBytes(const fs::path &file, int64_t llOffset, int64_t llLength)
{
    Bytes b = ReadBytes(file);
    ASSERT_LE(llOffset + llLength, int64_t(b.size()));
    std::fill(b.begin() + llOffset, b.begin() + llOffset + llLength, 0);
    WriteBytes(file, b);
}

void EraseBytes(const fs::path &file, int64_t llOffset, int64_t llLength)
{
    Bytes b = ReadBytes(file);
    b.erase(b.begin() + llOffset, b.begin() + llOffset + llLength);
    WriteBytes(file, b);
}

void FlipBits(const fs::path &file, int nCount, uint64_t nSeed)
{
    Bytes b = ReadBytes(file);
    std::mt19937_64 rng(nSeed);
    for (int i = 0; i < nCount; ++i) {
        const uint64_t nBit = rng() % (uint64_t(b.size()) * 8);
        b[size_t(nBit / 8)] ^= uint8_t(1u << (nBit % 8));
    }
    WriteBytes(file, b);
}

// Where the bytes of sector llSector of the VOB file vob lie in the image.
int64_t ImageOffsetOf(const fs::path &image, const fs::path &vob, int64_t llSector)
{
    const Bytes img = ReadBytes(image);
    const Bytes file = ReadBytes(vob);
    const Bytes needle(file.begin() + llSector * kSector, file.begin() + (llSector + 1) * kSector);
    for (int64_t ll = 0; (ll + 1) * kSector <= int64_t(img.size()); ++ll)
        if (std::equal(needle.begin(), needle.end(), img.begin() + ll * kSector))
            return ll * kSector;
    ADD_FAILURE() << "sector " << llSector << " of " << vob << " is not in " << image;
    return -1;
}

// The ddrescue mapfile of an image of llSize bytes that never read the
// llLength bytes at llOffset.
std::string MapfileText(int64_t llSize, int64_t llOffset, int64_t llLength)
{
    char sz[512];
    std::snprintf(sz, sizeof sz,
                  "# Mapfile. Created by GNU ddrescue version 1.27\n"
                  "0x00000000     +               1\n"
                  "0x%08llX  0x%08llX  +\n0x%08llX  0x%08llX  -\n0x%08llX  0x%08llX  +\n",
                  0ULL, (unsigned long long)llOffset, (unsigned long long)llOffset, (unsigned long long)llLength,
                  (unsigned long long)(llOffset + llLength), (unsigned long long)(llSize - llOffset - llLength));
    return sz;
}

struct DvdCase {
    const char *pszName;
    // Damages the copy of the disc's VIDEO_TS folder.
    std::function<void(const fs::path &videoTs)> damage;
    std::vector<std::string> vArgs;
    // The source is an image of the damaged folder, its VTS_01 sectors
    // from 600 on for 40 never read: a rescue's image with its mapfile.
    bool bUnreadInImage;
};

const DvdCase kCases[] = {
    {"zeroed sectors inside a cell",
     [](const fs::path &v) { ZeroBytes(v / "VTS_01_1.VOB", 1100 * kSector, 50 * kSector); },
     {},
     false},
    {"zeroed sectors holding the NAV pack that starts a cell",
     [](const fs::path &v) { ZeroBytes(v / "VTS_01_1.VOB", 974 * kSector, 4 * kSector); },
     {},
     false},
    {"scattered bit flips", [](const fs::path &v) { FlipBits(v / "VTS_01_1.VOB", 300, TestSeed()); }, {}, false},
    {"scattered bit flips, salvaged",
     [](const fs::path &v) { FlipBits(v / "VTS_01_1.VOB", 300, TestSeed() + 1); },
     {"--salvage"},
     false},
    {"deleted bytes",
     [](const fs::path &v) {
         EraseBytes(v / "VTS_01_1.VOB", 1500 * kSector + 700, 1500);
         EraseBytes(v / "VTS_01_1.VOB", 400 * kSector + 100, 3 * kSector);
     },
     {},
     false},
    {"a mix",
     [](const fs::path &v) {
         ZeroBytes(v / "VTS_01_1.VOB", 626 * kSector, 3 * kSector);
         ZeroBytes(v / "VTS_01_1.VOB", 1400 * kSector, 100 * kSector);
         FlipBits(v / "VTS_02_1.VOB", 40, TestSeed() + 2);
         EraseBytes(v / "VTS_01_1.VOB", 1800 * kSector + 1000, 777);
         ZeroBytes(v / "VTS_02_0.BUP", 0, 12);
     },
     {},
     false},
    {"a damaged IFO whose BUP is good", [](const fs::path &v) { ZeroBytes(v / "VTS_01_0.IFO", 0, 12); }, {}, false},
    {"a damaged menu VOB",
     [](const fs::path &v) {
         ZeroBytes(v / "VIDEO_TS.VOB", 0, kSector);
         ZeroBytes(v / "VIDEO_TS.VOB", 13 * kSector, 5 * kSector);
     },
     {},
     false},
    {"a mapfile's unread area", [](const fs::path &) {}, {}, true},
};

class RepairDvd : public ::testing::TestWithParam<DvdCase> {};

// What scan says of each stream of OUT: no damage and no navigation
// finding.
void ExpectScansClean(const fs::path &out)
{
    const CommandOutcome scan = Pellicor({"scan", "-q", "--menus", out.string()});
    EXPECT_EQ(scan.nStatus, 0) << scan.strOut;
    size_t nClean = 0;
    for (size_t at = 0; (at = scan.strOut.find("no damage, no clock discontinuity", at)) != std::string::npos; ++at)
        ++nClean;
    EXPECT_EQ(nClean, 3u) << scan.strOut;
    EXPECT_EQ(scan.strOut.find("navigation"), std::string::npos) << scan.strOut;
    EXPECT_EQ(scan.strOut.find("a player"), std::string::npos) << scan.strOut;
}

TEST_P(RepairDvd, WritesADiscThatPlaysAsTheCleanOne)
{
    SKIP_WITHOUT_NAV_DISC();
    const DvdCase &c = GetParam();
    TempDir dir;
    const fs::path damaged = CopyCleanDisc(dir / "damaged");
    c.damage(damaged);
    std::vector<std::string> vArgs = {"repair", "-q", "--dvd"};
    vArgs.insert(vArgs.end(), c.vArgs.begin(), c.vArgs.end());
    if (c.bUnreadInImage) {
        const fs::path image = dir / "damaged.iso";
        MakeImage(dir / "damaged", image);
        const int64_t llAt = ImageOffsetOf(image, damaged / "VTS_01_1.VOB", 600);
        ASSERT_GE(llAt, 0);
        const int64_t llLength = 40 * kSector;
        Bytes b = ReadBytes(image);
        std::fill(b.begin() + llAt, b.begin() + llAt + llLength, 0);
        WriteBytes(image, b);
        const std::string strMap = MapfileText(int64_t(b.size()), llAt, llLength);
        WriteBytes(dir / "damaged.map", Bytes(strMap.begin(), strMap.end()));
        vArgs.insert(vArgs.end(), {"--mapfile", (dir / "damaged.map").string(), image.string()});
    } else {
        vArgs.push_back((dir / "damaged").string());
    }
    vArgs.push_back((dir / "out").string());

    const CommandOutcome repair = Pellicor(vArgs);
    ASSERT_EQ(repair.nStatus, 0) << repair.strOut;
    const fs::path out = dir / "out" / "VIDEO_TS";
    // Every file of the disc, and its parts at the disc's sizes.
    for (const fs::directory_entry &e : fs::directory_iterator(CleanVideoTs()))
        EXPECT_EQ(fs::file_size(out / e.path().filename()), e.file_size()) << e.path().filename();
    for (const char *pszName : {"VIDEO_TS", "VTS_01_0", "VTS_02_0"})
        EXPECT_EQ(ReadBytes(out / (std::string(pszName) + ".BUP")), ReadBytes(out / (std::string(pszName) + ".IFO")))
            << pszName;

    const std::vector<std::string> clean = Transcript(CleanVideoTs());
    std::string strWhy;
    EXPECT_TRUE(SamePlaying(clean, Transcript(out), strWhy)) << strWhy;
    ExpectScansClean(dir / "out");
    // Burned as it is, it plays the same.
    if (std::strcmp(c.pszName, "a mix") == 0) {
        MakeImage(dir / "out", dir / "out.iso");
        EXPECT_TRUE(SamePlaying(clean, Transcript(dir / "out.iso"), strWhy)) << strWhy;
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, RepairDvd, ::testing::ValuesIn(kCases), CaseName<DvdCase>);

// Folder and image alike, with the titles in two parts of sizes no
// authoring tool would choose: the parts come back at their own sizes and
// every file byte for byte.
TEST(RepairDvdUndamaged, ComesOutByteForByteInItsOwnParts)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path disc = CopyCleanDisc(dir / "disc");
    const Bytes titles = ReadBytes(disc / "VTS_01_1.VOB");
    const size_t nSplit = 777 * size_t(kSector);
    WriteBytes(disc / "VTS_01_1.VOB", Bytes(titles.begin(), titles.begin() + long(nSplit)));
    WriteBytes(disc / "VTS_01_2.VOB", Bytes(titles.begin() + long(nSplit), titles.end()));
    MakeImage(dir / "disc", dir / "disc.iso");
    for (const fs::path &source : {dir / "disc", dir / "disc.iso"}) {
        SCOPED_TRACE(source.string());
        const fs::path root = dir / ("out-" + source.filename().string());
        const CommandOutcome repair = Pellicor({"repair", "--dvd", source.string(), root.string()});
        ASSERT_EQ(repair.nStatus, 0) << repair.strOut;
        EXPECT_NE(repair.strOut.find("  VTS_01: 40 VOBUs, NAV packs all intact\n"), std::string::npos) << repair.strOut;
        size_t nFiles = 0;
        for (const fs::directory_entry &e : fs::directory_iterator(root / "VIDEO_TS")) {
            EXPECT_TRUE(ReadBytes(e.path()) == ReadBytes(disc / e.path().filename())) << e.path();
            ++nFiles;
        }
        EXPECT_EQ(nFiles, 10u);
    }
}

TEST(RepairDvdRefusal, BothCopiesOfAnIfoLostIsRefusedWritingNothing)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path disc = CopyCleanDisc(dir / "disc");
    ZeroBytes(disc / "VTS_02_0.IFO", 0, 12);
    fs::remove(disc / "VTS_02_0.BUP");
    const CommandOutcome repair = Pellicor({"repair", "--dvd", (dir / "disc").string(), (dir / "out").string()});
    EXPECT_EQ(repair.nStatus, 12);
    EXPECT_EQ(repair.strOut, "pellicor: " + (dir / "disc").string() +
                                 ": both VTS_02_0.IFO and VTS_02_0.BUP are unreadable or damaged beyond use, and a "
                                 "player cannot navigate the disc without one of them; 'pellicor repair DISC DIR' "
                                 "repairs its streams\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// A rescue's map of each stream goes beside VIDEO_TS, not into it: a disc
// folder holds only the disc's files.
TEST(RepairDvdRescue, WritesTheMapsBesideTheDiscFolder)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    CopyCleanDisc(dir / "disc");
    const CommandOutcome repair =
        Pellicor({"repair", "-q", "--dvd", "--rescue", (dir / "disc").string(), (dir / "out").string()});
    ASSERT_EQ(repair.nStatus, 0) << repair.strOut;
    for (const char *pszMap : {"VIDEO_TS.VOB.map", "VTS_01.VOB.map", "VTS_02.VOB.map"})
        EXPECT_TRUE(fs::exists(dir / "out" / pszMap)) << pszMap;
    size_t nFiles = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(dir / "out" / "VIDEO_TS"))
        nFiles += e.path().extension() != ".map";
    EXPECT_EQ(nFiles, 9u);
    EXPECT_FALSE(fs::exists(dir / "out" / "VIDEO_TS" / "VTS_01.VOB.map"));
}

// The reports of a --dvd run are those of any repair: a JSON record per
// stream with its target, and the damage map page, beside the disc folder.
TEST(RepairDvdReports, GiveARecordPerStreamAndThePage)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path disc = CopyCleanDisc(dir / "disc");
    ZeroBytes(disc / "VTS_01_1.VOB", 1100 * kSector, 5 * kSector);
    const fs::path page = dir / "map.html";
    const CommandOutcome repair = Pellicor(
        {"repair", "--dvd", "--json", "--report", page.string(), (dir / "disc").string(), (dir / "out").string()});
    ASSERT_EQ(repair.nStatus, 0) << repair.strOut;
    for (const char *pszTarget : {"VIDEO_TS.VOB\"", "VTS_01_*.VOB\"", "VTS_02_*.VOB\""})
        EXPECT_NE(
            repair.strOut.find(std::string("\"target\": \"") + (dir / "out" / "VIDEO_TS").string() + "/" + pszTarget),
            std::string::npos)
            << pszTarget << "\n"
            << repair.strOut;
    EXPECT_NE(repair.strOut.find("\"offset\": " + std::to_string(1100 * kSector)), std::string::npos) << repair.strOut;
    // The JSON alone goes to stdout: the navigation pass's lines do not.
    EXPECT_EQ(repair.strOut.find("NAV packs"), std::string::npos);
    const Bytes html = ReadBytes(page);
    EXPECT_NE(std::string(html.begin(), html.end()).find(":VTS_01"), std::string::npos);
}

} // namespace
} // namespace test
} // namespace pellicor

// SPDX-License-Identifier: Zlib
// The navigation component on an authored disc: NAV packs read where the
// disc library reads them, made anew as the authoring tool made them, an
// undamaged disc left byte for byte, and damaged copies (as a repair that
// keeps the layout leaves them) mended until a player plays them as it
// plays the clean disc.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dvdread/nav_read.h>
#include <functional>
#include <gtest/gtest.h>

#include "DvdNavigation.h"
#include "NavDisc.h"
#include "NavPack.h"
#include "PackBuilder.h"

namespace pellicor {
namespace test {
namespace {

using namespace disc::nav;
// Damages a copy of the clean disc, checks what CheckNavigation says of it, repairs it through
// RepairedCopy and compares the result with the clean disc, byte for byte or by the player's
// transcript. Findings and Lines turn a check into one text, so an empty string means that nothing
// was found. The repair works on its own output folder and leaves the damaged copy as it was, so
// both can be played and compared afterwards. Sector numbers and times in the expected texts
// belong to the authored fixture and have to change with it.
const int64_t kSector = 2048;

Bytes Sector(const Bytes &file, int64_t ll)
{
    // Nothing checks the range here: sector ll must lie wholly inside the file.
    return Bytes(file.begin() + ll * kSector, file.begin() + (ll + 1) * kSector);
}

// The repair's output as the navigation stage gets it: the IFO pairs
// chosen from the damaged disc, beside the VOBs with every sector in place.
fs::path RepairedCopy(const fs::path &damaged, const fs::path &root)
{
    const fs::path out = root / "VIDEO_TS";
    std::vector<disc::IfoPairOutcome> vPairs;
    std::string strError;
    // This has to come first. Nothing else here creates the output folder, and the VOB copies
    // below need it to exist.
    EXPECT_TRUE(disc::CopyIfoPairs(damaged.string(), out.string(), vPairs, strError)) << strError;
    for (const fs::directory_entry &e : fs::directory_iterator(damaged))
        if (e.path().extension() == ".VOB")
            fs::copy_file(e.path(), out / e.path().filename(), fs::copy_options::overwrite_existing);
    std::vector<disc::NavMendOutcome> vMended;
    // Mends the VOBs in place, so the chosen IFO pairs and the VOBs must all be in the folder by
    // now.
    EXPECT_TRUE(disc::MendNavigation(out.string(), vMended, strError)) << strError;
    return out;
}

std::vector<disc::NavFinding> Findings(const fs::path &disc)
{
    std::vector<disc::NavFinding> v;
    std::string strError;
    // True means that the check could be carried out, not that the disc is sound; damage shows up
    // only in the list.
    EXPECT_TRUE(disc::CheckNavigation(disc.string(), v, strError)) << strError;
    return v;
}

std::string Lines(const std::vector<disc::NavFinding> &v)
{
    // Each finding ends in a newline, so comparing the text also compares the number and order of
    // the findings.
    std::string s;
    for (const disc::NavFinding &f : v)
        s += disc::DescribeNavFinding(f) + "\n";
    return s;
}

TEST(NavPackLayout, ReadsEveryFieldWhereTheDiscLibraryDoes)
{
    // The skip returns from the test, so it has to stand before the first access to the disc's
    // files.
    SKIP_WITHOUT_NAV_DISC();
    for (const char *pszVob : {"VIDEO_TS.VOB", "VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        const Bytes file = ReadBytes(CleanVideoTs() / pszVob);
        const std::vector<int64_t> vNavs = NavSectors(CleanVideoTs() / pszVob);
        // Without this, a file in which no NAV packs were recognised would pass, because the loop
        // below would check nothing.
        ASSERT_GT(vNavs.size(), 3u) << pszVob;
        for (int64_t ll : vNavs) {
            Bytes pack = Sector(file, ll);
            pci_t pci;
            dsi_t dsi;
            // The library parses the same bytes at the same offsets that the checks below use, so
            // a wrong offset constant shows up as a differing field.
            navRead_PCI(&pci, pack.data() + PCI);
            navRead_DSI(&dsi, pack.data() + DSI);
            const uint8_t *p = pack.data();
            SCOPED_TRACE(std::string(pszVob) + " sector " + std::to_string(ll));
            EXPECT_TRUE(disc::IsNavPack(p));
            EXPECT_EQ(Get32(p, PCI + PCI_LBN), pci.pci_gi.nv_pck_lbn);
            EXPECT_EQ(Get32(p, PCI + PCI_VOBU_S_PTM), pci.pci_gi.vobu_s_ptm);
            EXPECT_EQ(Get32(p, PCI + PCI_VOBU_E_PTM), pci.pci_gi.vobu_e_ptm);
            EXPECT_EQ(Get16(p, PCI + PCI_HLI_SS) & 3, pci.hli.hl_gi.hli_ss);
            EXPECT_EQ(Get32(p, DSI + DSI_SCR), dsi.dsi_gi.nv_pck_scr);
            // The DSI repeats the pack header's clock in 32 bits. The two can only be equal while
            // the clock stays below 2^32, about 13 hours at 90 kHz.
            EXPECT_EQ(int64_t(dsi.dsi_gi.nv_pck_scr), disc::PackScr(p));
            EXPECT_EQ(Get32(p, DSI + DSI_LBN), dsi.dsi_gi.nv_pck_lbn);
            EXPECT_EQ(Get32(p, DSI + DSI_VOBU_EA), dsi.dsi_gi.vobu_ea);
            EXPECT_EQ(Get32(p, DSI + DSI_1STREF_EA), dsi.dsi_gi.vobu_1stref_ea);
            EXPECT_EQ(Get32(p, DSI + DSI_2NDREF_EA), dsi.dsi_gi.vobu_2ndref_ea);
            EXPECT_EQ(Get32(p, DSI + DSI_3RDREF_EA), dsi.dsi_gi.vobu_3rdref_ea);
            EXPECT_EQ(Get16(p, DSI + DSI_VOB_IDN), dsi.dsi_gi.vobu_vob_idn);
            EXPECT_EQ(p[DSI + DSI_C_IDN], dsi.dsi_gi.vobu_c_idn);
            EXPECT_EQ(p[DSI + DSI_C_ELTM + 3], dsi.dsi_gi.c_eltm.frame_u);
            EXPECT_EQ(Get32(p, DSI + DSI_SRI_NEXT_VIDEO), dsi.vobu_sri.next_video);
            EXPECT_EQ(Get32(p, DSI + DSI_SRI_NEXT_VOBU), dsi.vobu_sri.next_vobu);
            EXPECT_EQ(Get32(p, DSI + DSI_SRI_PREV_VOBU), dsi.vobu_sri.prev_vobu);
            EXPECT_EQ(Get32(p, DSI + DSI_SRI_PREV_VIDEO), dsi.vobu_sri.prev_video);
            for (int k = 0; k < SRI_STEPS; ++k) {
                EXPECT_EQ(Get32(p, DSI + DSI_SRI_FWDA + 4 * size_t(k)), dsi.vobu_sri.fwda[k]);
                EXPECT_EQ(Get32(p, DSI + DSI_SRI_BWDA + 4 * size_t(k)), dsi.vobu_sri.bwda[k]);
            }
            EXPECT_EQ(Get16(p, DSI + DSI_A_SYNCA), dsi.synci.a_synca[0]);
            EXPECT_EQ(Get32(p, DSI + DSI_SP_SYNCA), dsi.synci.sp_synca[0]);
            // What is written is what is read, and nothing beyond the clock.
            disc::SetPackScr(pack.data(), int64_t(dsi.dsi_gi.nv_pck_scr) + 0x123456789 % (1ll << 33));
            // The remainder is taken before the sum and changes nothing here: 0x123456789 is
            // 4886718345, between 2^32 and 2^33. Adding it to a small clock gives a value that
            // needs the 33rd bit, so losing that bit in writing or reading would fail here.
            EXPECT_EQ(disc::PackScr(pack.data()), int64_t(dsi.dsi_gi.nv_pck_scr) + 0x123456789 % (1ll << 33));
            const Bytes original = Sector(file, ll);
            // Only the clock's bytes are put back. If SetPackScr had touched any other byte, such
            // as the mux rate that follows, the whole-sector comparison would fail.
            std::copy(original.begin() + PACK_SCR, original.begin() + PACK_MUX_RATE, pack.begin() + PACK_SCR);
            EXPECT_EQ(pack, Sector(file, ll));
            uint8_t ab[4];
            const uint8_t *pEltm = original.data() + DSI + DSI_C_ELTM;
            // Takes the elapsed time to ticks and back, and must give the same four bytes. The
            // fourth byte is passed along because its top two bits hold the frame rate, which the
            // ticks alone do not tell.
            disc::PutEltm(ab, disc::EltmTicks(pEltm), pEltm[3]);
            EXPECT_EQ(0, std::memcmp(ab, pEltm, 4));
        }
    }
}

TEST(NavPass, LeavesAnUndamagedDiscAsItWas)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path out = RepairedCopy(CleanVideoTs(), dir.Path());
    size_t nFiles = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(CleanVideoTs())) {
        EXPECT_EQ(ReadBytes(e.path()), ReadBytes(out / e.path().filename())) << e.path().filename();
        ++nFiles;
    }
    // The loop only looks up the clean disc's file names; equal counts show that the repair added
    // no file of its own.
    EXPECT_EQ(nFiles, size_t(std::distance(fs::directory_iterator(out), fs::directory_iterator())));
    EXPECT_EQ(Lines(Findings(CleanVideoTs())), "");
    EXPECT_EQ(Lines(Findings(NavDiscDir() / "clean.iso")), "");
}

// Every other NAV pack of each stream lost at once: each is made again from
// the ones around it as the authoring tool made it, all but the clock
// (which only has to run on between its neighbours).
TEST(NavPass, MakesALostNavPackAsTheAuthoringToolMadeIt)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path damaged = CopyCleanDisc(dir / "damaged");
    std::map<std::string, std::vector<int64_t>> lost;
    for (const char *pszVob : {"VIDEO_TS.VOB", "VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        const std::vector<int64_t> vNavs = NavSectors(damaged / pszVob);
        // Steps by two from the first pack, so sector 0 is lost as well, but no two neighbouring
        // NAV packs are. The list was read before the padding began, so the indexes do not shift
        // as packs vanish.
        for (size_t i = 0; i < vNavs.size(); i += 2) {
            PadSectors(damaged / pszVob, vNavs[i], 1);
            lost[pszVob].push_back(vNavs[i]);
        }
    }
    const fs::path out = RepairedCopy(damaged, dir / "out");
    for (const auto &kv : lost) {
        const Bytes clean = ReadBytes(CleanVideoTs() / kv.first);
        const Bytes made = ReadBytes(out / kv.first);
        for (int64_t ll : kv.second) {
            SCOPED_TRACE(kv.first + " sector " + std::to_string(ll));
            Bytes a = Sector(clean, ll), b = Sector(made, ll);
            const int64_t llScr = disc::PackScr(b.data());
            // The clock stands in the pack header and again in the DSI; a remade pack must carry
            // the same value in both.
            EXPECT_EQ(int64_t(Get32(b.data(), DSI + DSI_SCR)), llScr);
            // Sector 0 has no pack before it, so only its upper limit can be checked.
            if (ll > 0) {
                EXPECT_GT(llScr, disc::PackScr(Sector(made, ll - 1).data()));
            }
            EXPECT_LT(llScr, disc::PackScr(Sector(made, ll + 1).data()));
            // A subpicture's sync address may be a VOBU off where a unit
            // begins or ends, and then it says there is none.
            for (size_t k = 0; k < 32; ++k) {
                const size_t nAt = DSI + DSI_SP_SYNCA + 4 * k;
                const uint32_t nClean = Get32(a.data(), nAt), nMade = Get32(b.data(), nAt);
                // A difference is accepted only when one side says there is none; two different
                // real addresses still fail.
                EXPECT_TRUE(nClean == nMade || nClean == SPU_SYNC_NONE || nMade == SPU_SYNC_NONE)
                    << "subpicture " << k << ": " << nClean << " made as " << nMade;
                // Takes over the clean value once it has been judged, so that the byte comparison
                // below does not report it again.
                Put32(b.data(), nAt, nClean);
            }
            // Compared without the clock, field by field for a readable failure.
            std::copy(a.begin() + PACK_SCR, a.begin() + PACK_MUX_RATE, b.begin() + PACK_SCR);
            // The DSI's copy of the clock has to be levelled too, or each remade pack with another
            // clock would differ here.
            Put32(b.data(), DSI + DSI_SCR, Get32(a.data(), DSI + DSI_SCR));
            // Goes in pairs of bytes so that the message can show 16-bit values, and stops at the
            // first difference to give one failure a sector.
            for (size_t i = 0; i < kSector; i += 2)
                if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                    ADD_FAILURE() << "byte " << i << ": " << Get16(a.data(), i) << " made as " << Get16(b.data(), i);
                    break;
                }
        }
    }
}

// A 29.97 Hz title set cut into three parts at pack boundaries (the
// whole-title fixture): a third of its NAV packs lost, some of them in
// each part, and made again until it plays as it did.
TEST(NavPass, MendsATitleSetCutIntoParts)
{
    const char *pszTitles = std::getenv("PELLICOR_TEST_TITLES");
    // The image's presence is what decides; the test itself then reads the folder beside it.
    if (!pszTitles || !*pszTitles || !fs::exists(fs::path(pszTitles) / "dvd.iso"))
        GTEST_SKIP() << "the whole-title fixtures were not made (make-titles.sh)";
    const fs::path clean = fs::path(pszTitles) / "dvd" / "VIDEO_TS";
    TempDir dir;
    const fs::path damaged = dir / "damaged" / "VIDEO_TS";
    fs::create_directories(damaged);
    for (const fs::directory_entry &e : fs::directory_iterator(clean))
        fs::copy_file(e.path(), damaged / e.path().filename());
    std::vector<int64_t> vNavs;
    int64_t llBase = 0;
    for (const fs::path &part : TitleParts(clean, 1)) {
        // NavSectors counts from the start of each part, while PadTitleSector counts through all
        // of them. If the first part has 1000 sectors, a NAV pack at sector 20 of the second is
        // kept as 1020.
        for (int64_t ll : NavSectors(part))
            vNavs.push_back(llBase + ll);
        llBase += int64_t(fs::file_size(part)) / kSector;
    }
    ASSERT_EQ(TitleParts(clean, 1).size(), 3u);
    ASSERT_GT(vNavs.size(), 30u);
    for (size_t i = 0; i < vNavs.size(); i += 3)
        PadTitleSector(damaged, 1, vNavs[i]);
    // Packs 0, 3, 6 and so on are lost, which is a third rounded up: of 31 packs, 11 go, and (31 +
    // 2) / 3 is 11. Each lost pack must give exactly one finding.
    EXPECT_EQ(Findings(damaged).size(), (vNavs.size() + 2) / 3);

    const fs::path out = RepairedCopy(damaged, dir / "out");
    EXPECT_EQ(Lines(Findings(out)), "");
    const std::vector<std::string> playing = Transcript(clean);
    std::string strWhy;
    // Shows that the player notices the damage at all; otherwise the match after the repair would
    // prove nothing.
    EXPECT_FALSE(SamePlaying(playing, Transcript(damaged), strWhy));
    EXPECT_TRUE(SamePlaying(playing, Transcript(out), strWhy)) << strWhy;
}

struct DamageCase {
    // Also becomes the test's name through CaseName, which keeps only letters and digits, so two
    // cases must differ in those.
    const char *pszName;
    // Gets the VIDEO_TS folder of a fresh copy and may change any file in it.
    std::function<void(const fs::path &videoTs)> damage;
    // What the check says of the damaged disc, a line each.
    const char *pszFindings;
    // Whether a player plays the damaged disc otherwise than the clean one
    // (it falls back on a BUP it cannot parse, with a warning; a VOBU map
    // out of order it never notices).
    bool bPlaysOtherwise;
};

void PadNavAt(const fs::path &videoTs, const char *pszVob, int nNav)
{
    // The position is looked up on the clean disc, not on the copy. Padding pack 0 and then pack 2
    // therefore hits the packs meant, although the copy has one NAV pack fewer by the second call.
    PadSectors(videoTs / pszVob, NavSectors(CleanVideoTs() / pszVob)[size_t(nNav)], 1);
}

int64_t IfoWord(const fs::path &ifo, size_t nAt)
{
    const Bytes b = ReadBytes(ifo);
    // Widened to 64 bits by the return type, so a caller can turn a sector number into a byte
    // offset without overflow.
    return Get32(b.data(), nAt);
}

// Each entry is a kind of damage with the exact report it must give. Only NAV packs that are hit
// show up: the 50 padded sectors from 1100 to 1149 give a single finding, for the NAV pack at
// 1126.
const DamageCase kDamage[] = {
    {"the NAV pack that starts a chapter's cell", [](const fs::path &v) { PadSectors(v / "VTS_01_1.VOB", 975, 1); },
     "a player stops here: title 1, chapter 4, 0:00:12.00 (VTS_01 sector 975: the cell starts with no NAV pack)\n",
     true},
    {"a NAV pack inside a cell", [](const fs::path &v) { PadSectors(v / "VTS_01_1.VOB", 1077, 1); },
     "a player stops here: title 1, chapter 4, 0:00:13.20 (VTS_01 sector 1077: a VOBU starts with no NAV pack)\n",
     true},
    {"50 sectors inside a cell", [](const fs::path &v) { PadSectors(v / "VTS_01_1.VOB", 1100, 50); },
     "a player stops here: title 1, chapter 4, 0:00:13.80 (VTS_01 sector 1126: a VOBU starts with no NAV pack)\n",
     true},
    {"the first NAV pack of a title set", [](const fs::path &v) { PadSectors(v / "VTS_02_1.VOB", 0, 1); },
     "a player stops here: title 2, chapter 1, 0:00:00.00 (VTS_02 sector 0: the cell starts with no NAV pack)\n", true},
    {"bits flipped in NAV packs",
     [](const fs::path &v) {
         // The fields are big-endian, so + 3 reaches the lowest byte: flipping bit 0 makes the
         // pack at sector 376 call itself 377.
         FlipBit(v / "VTS_01_1.VOB", 376 * kSector + DSI + DSI_LBN + 3, 0);
         // Bit 2 of the lowest byte is worth 4: the step of 50 sectors from 428 to the next NAV
         // pack at 478 becomes 54, which lands on no NAV pack.
         FlipBit(v / "VTS_01_1.VOB", 428 * kSector + DSI + DSI_SRI_NEXT_VOBU + 3, 2);
         // The fourth byte of a PES header is its stream id. Flipping bit 0 turns private stream 2
         // (0xBF) into a padding stream (0xBE).
         FlipBit(v / "VTS_01_1.VOB", 478 * kSector + DSI_PES + 3, 0);
     },
     "a player may go astray here: title 1, chapter 2, 0:00:04.80 (VTS_01 sector 376: a NAV pack disagrees with its "
     "place)\n"
     "a player stops here: title 1, chapter 2, 0:00:05.40 (VTS_01 sector 428: the NAV pack's chain is broken)\n"
     "a player stops here: title 1, chapter 2, 0:00:06.00 (VTS_01 sector 478: the NAV pack's chain is broken)\n",
     true},
    {"a highlight and a reserved byte that a player's library refuses",
     [](const fs::path &v) {
         // Both flips leave the links between NAV packs alone, which is why the expected report
         // says that a player may go astray, not that it stops.
         FlipBit(v / "VTS_01_1.VOB", 376 * kSector + PCI + PCI_HLI + 17, 0);
         FlipBit(v / "VTS_01_1.VOB", 428 * kSector + DSI + DSI_ZERO, 5);
     },
     "a player may go astray here: title 1, chapter 2, 0:00:04.80 (VTS_01 sector 376: a NAV pack disagrees with its "
     "place)\n"
     "a player may go astray here: title 1, chapter 2, 0:00:05.40 (VTS_01 sector 428: a NAV pack disagrees with its "
     "place)\n",
     true},
    {"the disc menu's NAV packs",
     [](const fs::path &v) {
         PadNavAt(v, "VIDEO_TS.VOB", 0);
         PadNavAt(v, "VIDEO_TS.VOB", 2);
     },
     "a player stops here: the menu of the disc (VIDEO_TS sector 0: the cell starts with no NAV pack)\n"
     "a player stops here: the menu of the disc (VIDEO_TS sector 37: a VOBU starts with no NAV pack)\n",
     true},
    {"an IFO whose header is gone, with a good BUP",
     [](const fs::path &v) {
         Bytes b = ReadBytes(v / "VTS_01_0.IFO");
         // The first 12 bytes are the identifier by which an IFO is recognised.
         std::fill(b.begin(), b.begin() + 12, 0);
         WriteBytes(v / "VTS_01_0.IFO", b);
     },
     "VTS_01_0.IFO and VTS_01_0.BUP differ: only VTS_01_0.BUP can be used\n", true},
    {"an IFO whose VOBU map is out of order, with a good BUP",
     [](const fs::path &v) {
         // The map's sector is at 0xe4 of the title set's IFO; its entries
         // follow a four-byte length.
         const int64_t llMap = IfoWord(v / "VTS_01_0.IFO", 0xe4) * kSector;
         // Skips the length and five entries to reach the sixth, then flips bit 4 of its second
         // byte. In a big-endian number that is worth 2^20, so the entry moves 1048576 sectors on,
         // past the entries that follow it.
         FlipBit(v / "VTS_01_0.IFO", llMap + 4 + 4 * 5 + 1, 4);
     },
     "VTS_01_0.IFO and VTS_01_0.BUP differ: VTS_01_0.BUP is the one that agrees with itself\n", false},
    {"a mix: a lost cell start, lost sectors, a flipped bit and a damaged BUP",
     [](const fs::path &v) {
         PadSectors(v / "VTS_01_1.VOB", 626, 3);
         // Sectors 1400 to 1599 hold four NAV packs, at 1429, 1480, 1530 and 1581, hence four
         // findings from one stretch of damage.
         PadSectors(v / "VTS_01_1.VOB", 1400, 200);
         FlipBit(v / "VTS_01_1.VOB", 35 * kSector + DSI + DSI_VOBU_EA + 3, 1);
         Bytes b = ReadBytes(v / "VTS_02_0.BUP");
         std::fill(b.begin(), b.begin() + 12, 0);
         WriteBytes(v / "VTS_02_0.BUP", b);
         // Damaged last but reported before the titles: the findings follow the disc's order, with
         // differing IFO pairs first, then the menu, then the titles by sector.
         PadNavAt(v, "VIDEO_TS.VOB", 1);
     },
     "VTS_02_0.IFO and VTS_02_0.BUP differ: only VTS_02_0.IFO can be used\n"
     "a player stops here: the menu of the disc (VIDEO_TS sector 13: a VOBU starts with no NAV pack)\n"
     "a player may go astray here: title 1, chapter 1, 0:00:00.60 (VTS_01 sector 35: a NAV pack disagrees with its "
     "place)\n"
     "a player stops here: title 1, chapter 3, 0:00:07.80 (VTS_01 sector 626: the cell starts with no NAV pack)\n"
     "a player stops here: title 1, chapter 5, 0:00:17.40 (VTS_01 sector 1429: a VOBU starts with no NAV pack)\n"
     "a player stops here: title 1, chapter 5, 0:00:18.00 (VTS_01 sector 1480: a VOBU starts with no NAV pack)\n"
     "a player stops here: title 1, chapter 5, 0:00:18.60 (VTS_01 sector 1530: a VOBU starts with no NAV pack)\n"
     "a player stops here: title 1, chapter 5, 0:00:19.20 (VTS_01 sector 1581: a VOBU starts with no NAV pack)\n",
     true},
};

class DamagedDisc : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDisc, IsFoundAndMendedUntilItPlaysAsTheCleanDisc)
{
    SKIP_WITHOUT_NAV_DISC();
    const DamageCase &c = GetParam();
    TempDir dir;
    const fs::path damaged = CopyCleanDisc(dir / "damaged");
    c.damage(damaged);
    EXPECT_EQ(Lines(Findings(damaged)), c.pszFindings);
    MakeImage(dir / "damaged", dir / "damaged.iso");
    // The image is made from the damaged folder and must give the very same text, so a finding may
    // not depend on whether a folder or an image was read.
    EXPECT_EQ(Lines(Findings(dir / "damaged.iso")), c.pszFindings);
    const std::vector<std::string> clean = Transcript(CleanVideoTs());
    std::string strWhy;
    // A case whose damage the player does not notice is tested too: there the transcripts must
    // already agree before the repair.
    EXPECT_EQ(!SamePlaying(clean, Transcript(damaged), strWhy), c.bPlaysOtherwise) << strWhy;

    const fs::path out = RepairedCopy(damaged, dir / "out");
    EXPECT_EQ(Lines(Findings(out)), "");
    for (const char *pszName : {"VIDEO_TS", "VTS_01_0", "VTS_02_0"})
        for (const char *pszKind : {".IFO", ".BUP"})
            EXPECT_EQ(ReadBytes(out / (std::string(pszName) + pszKind)),
                      ReadBytes(CleanVideoTs() / (std::string(pszName) + ".IFO")))
                << pszName << pszKind;
    // The VOBs are compared by how they play, not by their bytes, because a remade pack may carry
    // another clock than the clean one.
    EXPECT_TRUE(SamePlaying(clean, Transcript(out), strWhy)) << strWhy;
    // Burned as it is, it plays the same.
    MakeImage(dir / "out", dir / "out.iso");
    EXPECT_TRUE(SamePlaying(clean, Transcript(dir / "out.iso"), strWhy)) << strWhy;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedDisc, ::testing::ValuesIn(kDamage), CaseName<DamageCase>);

TEST(NavigationCheck, TellsTheCleanDiscPlaysAsThePlayerSays)
{
    SKIP_WITHOUT_NAV_DISC();
    // The player's own view of the fixture: the checks above compare
    // against this, so it must be the disc the script meant.
    const std::vector<std::string> v = Transcript(CleanVideoTs());
    // Keeps only the start of the lines that matter: "chapter 1.4: cell 4 sector 975" becomes
    // "chapter 1.4", and an ended title becomes "title 1ended", without a space. Errors and
    // warnings are kept as well, so a single one breaks the comparison, and so does a title that
    // stopped instead of ending.
    std::string s;
    for (const std::string &line : v)
        if (line.compare(0, 6, "title ") == 0 && line.find("ended") != std::string::npos)
            s += line.substr(0, 7) + "ended\n";
        else if (line.compare(0, 7, "chapter") == 0 || line.compare(0, 6, "button") == 0 ||
                 line.compare(0, 5, "error") == 0 || line.compare(0, 7, "warning") == 0)
            s += line.substr(0, line.find(':')) + "\n";
    EXPECT_EQ(s, "title 1ended\ntitle 2ended\nchapter 1.1\nchapter 1.2\nchapter 1.3\nchapter 1.4\nchapter 1.5\n"
                 "chapter 1.6\nchapter 2.1\nbutton 1\nbutton 2\n");
}

TEST(IfoPairs, AreWrittenForEveryTitleSetTheDiscNamesEvenWithoutItsVobs)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path damaged = CopyCleanDisc(dir / "damaged");
    // Only the title set's VOB goes; its IFO and BUP stay, and they alone must be enough to have
    // the pair written.
    fs::remove(damaged / "VTS_02_1.VOB");
    std::vector<disc::IfoPairOutcome> vPairs;
    std::string strError;
    const fs::path out = dir / "out" / "VIDEO_TS";
    ASSERT_TRUE(disc::CopyIfoPairs(damaged.string(), out.string(), vPairs, strError)) << strError;
    // One pair for the disc itself (VIDEO_TS) and one for each of its two title sets.
    ASSERT_EQ(vPairs.size(), 3u);
    for (const disc::IfoPairOutcome &o : vPairs) {
        EXPECT_TRUE(o.bIdentical && o.bIfoParsed && !o.bKeptBackup) << o.nTitleSet;
        for (bool bBackup : {false, true})
            EXPECT_EQ(ReadBytes(out / disc::InfoFileName(o.nTitleSet, bBackup)),
                      ReadBytes(CleanVideoTs() / disc::InfoFileName(o.nTitleSet, bBackup)));
    }
}

TEST(IfoPairs, RefuseADiscWhoseIfoAndBupAreBothLost)
{
    SKIP_WITHOUT_NAV_DISC();
    TempDir dir;
    const fs::path damaged = CopyCleanDisc(dir / "damaged");
    for (const char *pszName : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        Bytes b = ReadBytes(damaged / pszName);
        // With the identifier gone from both files, neither can stand in for the other.
        std::fill(b.begin(), b.begin() + 12, 0);
        WriteBytes(damaged / pszName, b);
    }
    std::vector<disc::IfoPairOutcome> vPairs;
    std::string strError;
    EXPECT_FALSE(disc::CopyIfoPairs(damaged.string(), (dir / "out" / "VIDEO_TS").string(), vPairs, strError));
    EXPECT_EQ(strError, damaged.string() + ": both VTS_01_0.IFO and VTS_01_0.BUP are unreadable or damaged beyond use");
    // The outcomes end at the lost pair: the disc's own comes first, title set 1 is second, and
    // title set 2 is not reached.
    ASSERT_EQ(vPairs.size(), 2u);
    EXPECT_TRUE(vPairs[1].Lost());
    // The check differs from the copy here: it still succeeds, and reports the lost pair as its
    // only finding.
    EXPECT_EQ(Lines(Findings(damaged)),
              "a player cannot start here: both VTS_01_0.IFO and VTS_01_0.BUP are unreadable or damaged beyond use\n");
}

} // namespace
} // namespace test
} // namespace pellicor

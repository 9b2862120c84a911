// SPDX-License-Identifier: Zlib
#include "NavDisc.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "NavPack.h"
#include "PackBuilder.h"

namespace pellicor {
namespace test {

namespace {

// Makes damaged copies of a clean DVD folder, runs discs through an external player program and
// compares the lines it printed. The damage helpers read a whole file into memory, change bytes
// and write it back, so each call builds on the damage of the calls before it. Sectors are 2048
// bytes and count from the start of a file, or across a title set's parts in PadTitleSector.
// Problems are reported as failures of the running test, and the caller then goes on.
const int64_t kSector = 2048;

// The transcript's VOBUs of each title, in playing order.
std::map<int, std::vector<long>> TitleVobus(const std::vector<std::string> &lines)
{
    std::map<int, std::vector<long>> m;
    for (const std::string &s : lines) {
        int nTitle = 0, nCell = 0, nRead = 0;
        // %n stores how many characters were read but is not counted in the result, so a full
        // match gives 2. For "title 1 cell 2: 0 35", nRead is 15 and the numbers are read from
        // there; "title 1 ended in cell 2" gives 1 and is skipped.
        if (std::sscanf(s.c_str(), "title %d cell %d:%n", &nTitle, &nCell, &nRead) != 2)
            continue;
        std::istringstream in(s.substr(size_t(nRead)));
        long n = 0;
        while (in >> n)
            m[nTitle].push_back(n);
    }
    return m;
}

long VobuIndex(const std::vector<long> &v, long nSector)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == nSector)
            return long(i);
    // Far enough from every real index that a listed sector never passes for the neighbour of an
    // unlisted one.
    return -100;
}

} // namespace

fs::path NavDiscDir()
{
    const char *psz = std::getenv("PELLICOR_TEST_NAV_DISC");
    return psz && *psz ? fs::path(psz) : fs::path();
}

fs::path CopyCleanDisc(const fs::path &dir)
{
    const fs::path out = dir / "VIDEO_TS";
    fs::create_directories(out);
    for (const fs::directory_entry &e : fs::directory_iterator(CleanVideoTs()))
        fs::copy_file(e.path(), out / e.path().filename(), fs::copy_options::overwrite_existing);
    return out;
}

void PadSectors(const fs::path &vob, int64_t llFirst, int nCount)
{
    Bytes file = ReadBytes(vob);
    // ASSERT_LE leaves only this function, before anything is written, and needs it to return
    // void.
    ASSERT_LE((llFirst + nCount) * kSector, int64_t(file.size()));
    const int64_t llBefore = llFirst > 0 ? disc::PackScr(file.data() + (llFirst - 1) * kSector) : 0;
    const int64_t llLast = llFirst + nCount;
    const int64_t llAfter =
        llLast * kSector < int64_t(file.size()) ? disc::PackScr(file.data() + llLast * kSector) : llBefore + nCount;
    for (int i = 0; i < nCount; ++i) {
        // Spreads the clocks evenly between the neighbours: with 1000 before, 1400 after and three
        // sectors, they get 1100, 1200 and 1300. Dividing by nCount + 1 keeps the last one from
        // reaching the clock that follows.
        const int64_t llScr = llBefore + (llAfter - llBefore) * (i + 1) / (nCount + 1);
        const Bytes pack = PackBuilder().Scr(llScr).Build();
        std::copy(pack.begin(), pack.end(), file.begin() + (llFirst + i) * kSector);
    }
    WriteBytes(vob, file);
}

std::vector<fs::path> TitleParts(const fs::path &videoTs, int nTitleSet)
{
    std::vector<fs::path> v;
    // Number 0 is left out because VTS_nn_0.VOB holds menus, not titles.
    for (int n = 1; n <= 9; ++n) {
        char sz[16];
        std::snprintf(sz, sizeof sz, "VTS_%02d_%d.VOB", nTitleSet, n);
        if (fs::exists(videoTs / sz))
            v.push_back(videoTs / sz);
    }
    return v;
}

void PadTitleSector(const fs::path &videoTs, int nTitleSet, int64_t llSector)
{
    for (const fs::path &part : TitleParts(videoTs, nTitleSet)) {
        const int64_t llSectors = int64_t(fs::file_size(part)) / kSector;
        // With parts of 500 and 300 sectors, sector 620 is not in the first, so 500 is taken off
        // and sector 120 of the second is padded.
        if (llSector < llSectors) {
            PadSectors(part, llSector, 1);
            return;
        }
        llSector -= llSectors;
    }
    ADD_FAILURE() << "no sector " << llSector << " in title set " << nTitleSet;
}

void FlipBit(const fs::path &file, int64_t llOffset, int nBit)
{
    Bytes bytes = ReadBytes(file);
    ASSERT_LT(llOffset, int64_t(bytes.size()));
    bytes[size_t(llOffset)] ^= uint8_t(1u << nBit);
    WriteBytes(file, bytes);
}

std::vector<int64_t> NavSectors(const fs::path &vob)
{
    const Bytes file = ReadBytes(vob);
    std::vector<int64_t> v;
    for (int64_t ll = 0; (ll + 1) * kSector <= int64_t(file.size()); ++ll) {
        if (disc::IsNavPack(file.data() + ll * kSector))
            v.push_back(ll);
    }
    return v;
}

std::vector<std::string> Transcript(const fs::path &disc)
{
    const char *pszNavigator = std::getenv("PELLICOR_NAVIGATOR");
    std::vector<std::string> v;
    if (!pszNavigator || !*pszNavigator) {
        ADD_FAILURE() << "PELLICOR_NAVIGATOR is not set";
        return v;
    }
    // The quotes keep a path with spaces in one argument; 2>&1 puts the player's error output
    // among the transcript lines.
    const std::string strCommand = std::string("\"") + pszNavigator + "\" \"" + disc.string() + "\" 2>&1";
    FILE *p = popen(strCommand.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << strCommand;
        return v;
    }
    char sz[8192];
    while (std::fgets(sz, sizeof sz, p)) {
        std::string s(sz);
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        v.push_back(s);
    }
    EXPECT_EQ(pclose(p), 0) << strCommand;
    return v;
}

bool SamePlaying(const std::vector<std::string> &clean, const std::vector<std::string> &other, std::string &strWhy)
{
    const std::map<int, std::vector<long>> vobus = TitleVobus(clean);
    for (size_t i = 0; i < std::max(clean.size(), other.size()); ++i) {
        const std::string a = i < clean.size() ? clean[i] : "(none)";
        const std::string b = i < other.size() ? other[i] : "(none)";
        if (a == b)
            continue;
        int nTitle = 0, nMinutes = 0, nSeconds = 0, nCellA = 0, nCellB = 0;
        long nSectorA = 0, nSectorB = 0;
        const char *pszTime = "time %d %d:%d: cell %d sector %ld";
        if (std::sscanf(a.c_str(), pszTime, &nTitle, &nMinutes, &nSeconds, &nCellA, &nSectorA) == 5 &&
            std::sscanf(b.c_str(), pszTime, &nTitle, &nMinutes, &nSeconds, &nCellB, &nSectorB) == 5 &&
            a.compare(0, a.find(": cell"), b, 0, b.find(": cell")) == 0 && vobus.count(nTitle)) {
            const std::vector<long> &v = vobus.at(nTitle);
            // Cell numbers are left uncompared, since the neighbouring VOBU may lie in another
            // cell. If the clean title lists 376 and then 428, a search landing on either one
            // passes for the other.
            if (std::abs(VobuIndex(v, nSectorA) - VobuIndex(v, nSectorB)) <= 1)
                continue;
        }
        strWhy = "line " + std::to_string(i + 1) + ": clean \"" + a + "\", other \"" + b + "\"";
        return false;
    }
    return true;
}

void MakeImage(const fs::path &root, const fs::path &image)
{
    const std::string strCommand = "genisoimage -quiet -dvd-video -udf -V PELLICOR_NAV -o \"" + image.string() +
                                   "\" \"" + root.string() + "\" 2>&1";
    ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
}

} // namespace test
} // namespace pellicor

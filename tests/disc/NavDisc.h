/* SPDX-License-Identifier: Zlib */
// The navigation tests' disc (tests/data/make-disc.sh), damaged copies of
// it as a layout-keeping repair leaves them (a lost sector is a padding
// pack whose SCR lies between its neighbours'), and the player's
// transcript of a disc (tests/disc/Navigator.cpp).
#ifndef PELLICOR_TESTS_DISC_NAVDISC_H
#define PELLICOR_TESTS_DISC_NAVDISC_H

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace pellicor {
namespace test {

// The folder make-disc.sh filled; empty when it was not made.
fs::path NavDiscDir();
// Its clean VIDEO_TS folder.
inline fs::path CleanVideoTs()
{
    return NavDiscDir() / "clean" / "VIDEO_TS";
}

#define SKIP_WITHOUT_NAV_DISC()                                                                                        \
    do {                                                                                                               \
        std::error_code ec;                                                                                            \
        if (NavDiscDir().empty() || !fs::exists(NavDiscDir() / "clean.iso", ec))                                       \
            GTEST_SKIP() << "the navigation disc was not made (make-disc.sh)";                                         \
    } while (0)

// Copies the clean disc's VIDEO_TS into dir/VIDEO_TS; returns that folder.
fs::path CopyCleanDisc(const fs::path &dir);

// Replaces sectors [llFirst, llFirst + nCount) of a VOB file with padding
// packs, their SCRs running on between the packs around them.
void PadSectors(const fs::path &vob, int64_t llFirst, int nCount);
// The same in a title set's titles, whose sectors run on through its parts
// (VTS_01_1.VOB, VTS_01_2.VOB...): llSector counts from the first part's
// start, as the IFO does.
void PadTitleSector(const fs::path &videoTs, int nTitleSet, int64_t llSector);
// The parts of a title set's titles, in order.
std::vector<fs::path> TitleParts(const fs::path &videoTs, int nTitleSet);
// Flips bit nBit of the byte at llOffset.
void FlipBit(const fs::path &file, int64_t llOffset, int nBit);

// The sector of every NAV pack of a VOB file, in order.
std::vector<int64_t> NavSectors(const fs::path &vob);

// The player's transcript of a folder or image; its lines.
std::vector<std::string> Transcript(const fs::path &disc);

// Whether two transcripts tell the same playing: every line the same,
// except that a time search may land one VOBU away (the VOBUs as the first
// transcript's title lines list them). Sets strWhy to the first difference.
bool SamePlaying(const std::vector<std::string> &clean, const std::vector<std::string> &other, std::string &strWhy);

// The name of a case of a table of damage, from its pszName: its letters
// and digits.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string s;
    for (const char *p = info.param.pszName; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            s += *p;
    return s;
}

// Makes a UDF image of the folder that holds VIDEO_TS.
void MakeImage(const fs::path &root, const fs::path &image);

} // namespace test
} // namespace pellicor

#endif

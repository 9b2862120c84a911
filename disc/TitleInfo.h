/* SPDX-License-Identifier: Zlib */
// What a title set's IFO tells of its titles, where it can be read: each
// title's chapters and playing time. A destroyed IFO (and its backup) only
// means that this is not known; the VOBs are found without it.
#ifndef PELLICOR_DISC_TITLEINFO_H
#define PELLICOR_DISC_TITLEINFO_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

struct TitleInfo {
    int nDiscTitle = 0; // the disc's number of it, as a player shows it
    int nChapters = 0;
    int64_t llMillis = 0; // the playing time of its program chains
};

// False when the title set's IFO cannot be read (strPath: the folder, image
// or drive as given to Disc::Open).
bool ReadTitleInfo(const std::string &strPath, int nTitleSet, std::vector<TitleInfo> &vTitles);

// 1:02:03.450
std::string DurationText(int64_t llMillis);

} // namespace disc
} // namespace pellicor

#endif

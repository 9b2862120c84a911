/* SPDX-License-Identifier: Zlib */
// What a player reads of each title of a title set, as its IFO tells: the
// cells in the order the title's program chains play them (which need not
// be the order they lie in the VOB), one angle of an angle block, and when
// each chapter begins. A title's file is made of these cells, and its
// chapters file of these times.
#ifndef PELLICOR_DISC_TITLECELLS_H
#define PELLICOR_DISC_TITLECELLS_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

struct TitleCell {
    int64_t llFirstSector; // of 2048 bytes, from the title set's first title VOB on
    int64_t llLastSector;  // the last sector in the cell
    int nChapter;          // 1 on, in its title
    int nCell;             // in its program chain
    int64_t llTicks;       // 90 kHz from the title's start to the cell's
};

struct TitleCells {
    int nTitle = 0;      // the disc's number of the title (the set's own where the disc's IFO cannot be read)
    int nAngles = 1;     // the most cells of any angle block it plays
    int64_t llTicks = 0; // its playing time, 90 kHz
    std::vector<int64_t> vChapterTicks; // where each chapter begins, from the title's start
    std::vector<TitleCell> vCells;      // in play order
};

// The titles of title set nTitleSet, each with the cells of angle nAngle
// (1 on; an angle block with fewer cells plays its first). False, with
// vTitles empty, when the set's IFO and its backup cannot be read
// (strPath: the folder, image or drive as given to Disc::Open).
bool ReadTitleCells(const std::string &strPath, int nTitleSet, int nAngle, std::vector<TitleCells> &vTitles);

} // namespace disc
} // namespace pellicor

#endif

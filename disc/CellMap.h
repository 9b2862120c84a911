/* SPDX-License-Identifier: Zlib */
// Where the cells of a title set's titles lie, as its IFO tells: each
// cell's sectors, counted from the start of the title set's first title
// VOB, with the title, chapter and cell a player would show for them. A
// report places its stretches by it.
#ifndef PELLICOR_DISC_CELLMAP_H
#define PELLICOR_DISC_CELLMAP_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

struct CellPlace {
    int64_t llFirstSector; // of 2048 bytes
    int64_t llLastSector;  // the last sector in the cell
    int nTitle;            // the disc's title number (the title set's own when the disc's IFO cannot be read)
    int nChapter;
    int nCell; // in its program chain
    // 90 kHz from its title's start to the cell's, by the playback times
    // of the cells before it in its program chain.
    int64_t llTitleTicks;
};

// False, with vCells empty, when the title set's IFO cannot be read
// (strPath: the folder, image or drive as given to Disc::Open).
bool ReadCellMap(const std::string &strPath, int nTitleSet, std::vector<CellPlace> &vCells);

// The first cell, in title and chapter order, that holds the byte at
// llOffset of the title set's stream; NULL when none does. Inline: the
// command's reports use it also where the disc component is not built.
inline const CellPlace *FindCell(const std::vector<CellPlace> &vCells, int64_t llOffset)
{
    const int64_t llSector = llOffset / 2048;
    for (const CellPlace &c : vCells)
        if (llSector >= c.llFirstSector && llSector <= c.llLastSector)
            return &c;
    return nullptr;
}

} // namespace disc
} // namespace pellicor

#endif

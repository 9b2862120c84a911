/* SPDX-License-Identifier: Zlib */
// What a title set's IFO says of one of its VOB streams (its titles or its
// menu; the disc's own menu for title set 0), as the navigation pass and
// the navigation check need it: where each cell lies and where each VOBU
// starts. Sectors count from the stream's first sector.
#ifndef PELLICOR_DISC_NAVLAYOUT_H
#define PELLICOR_DISC_NAVLAYOUT_H

#include <cstdint>
#include <vector>

namespace pellicor {
namespace disc {

struct NavCell {
    int nVob;  // the VOB id the cell's NAV packs carry
    int nCell; // the cell id within that VOB
    int64_t llFirstSector;
    int64_t llLastSector;
    // How long it plays (90 kHz), by the program chain cell that covers
    // these sectors; -1 when none does.
    int64_t llPlayTicks;
};

struct NavLayout {
    std::vector<NavCell> vCells;      // the cell address table, by first sector
    std::vector<int64_t> vVobuStarts; // the VOBU address map, ascending
    bool Empty() const { return vCells.empty() || vVobuStarts.empty(); }
    // The cell that holds llSector; NULL when none does.
    const NavCell *CellAt(int64_t llSector) const;
};

} // namespace disc
} // namespace pellicor

#endif

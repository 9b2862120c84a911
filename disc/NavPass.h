/* SPDX-License-Identifier: Zlib */
// The navigation pass over one VOB stream whose sectors all sit where its
// IFO says (a damaged stream repaired with its layout kept: a lost sector
// is a padding pack). It walks the VOBUs of the IFO's VOBU address map,
// cell by cell of its cell address table, and looks at the sector each one
// must start with:
//   - a NAV pack whose fields agree with its place and its neighbours is
//     left alone, byte for byte;
//   - a NAV pack whose frame or fields are damaged is mended: its own
//     sector, its VOBU's end, the next and previous VOBU pointers, its cell
//     and VOB ids, start and end times that contradict both neighbours,
//     reserved bits the disc library checks, and a highlight it refuses
//     (that of the previous NAV pack of the cell when it holds one that it
//     takes, else none);
//   - anything else (a padding pack, a damaged pack) is replaced by a NAV
//     pack made from its neighbours: the sector, the VOBU's end and its
//     reference pictures' ends, the search pointers, the cell elapsed
//     time, the start and end times, the audio and subpicture sync
//     addresses, the SCR, and the PCI (with its highlight) of the previous
//     NAV pack of the same cell.
// The search pointers of a made NAV pack reach within its cell: a step
// that lands past the cell's end is written as the end of the cell, as a
// player that searches through the VOBU map never reads them. It knows
// nothing of how the stream was repaired. Multi-angle
// (interleaved) cells are outside what it mends: their VOBUs do not follow
// one another.
#ifndef PELLICOR_DISC_NAVPASS_H
#define PELLICOR_DISC_NAVPASS_H

#include <cstdint>
#include <vector>

#include "NavLayout.h"
#include "SectorStore.h"

namespace pellicor {
namespace disc {

// What was wrong with one VOBU's NAV pack, a bit each.
enum NavFault : uint32_t {
    NAV_FAULT_ABSENT = 1u << 0, // no NAV pack at all: one is made
    NAV_FAULT_FRAME = 1u << 1,  // start codes or lengths damaged
    NAV_FAULT_SECTOR = 1u << 2, // nv_pck_lbn (DSI or PCI)
    NAV_FAULT_END = 1u << 3,    // vobu_ea
    NAV_FAULT_NEXT = 1u << 4,   // next_vobu: the chain a player follows
    NAV_FAULT_PREV = 1u << 5,   // prev_vobu
    NAV_FAULT_IDS = 1u << 6,    // vobu_vob_idn, vobu_c_idn
    NAV_FAULT_TIMES = 1u << 7,  // vobu_s_ptm, vobu_e_ptm
    NAV_FAULT_RULES = 1u << 8,  // reserved bits set, or a highlight the disc library refuses
};

struct NavFix {
    int64_t llSector;    // where the VOBU starts
    uint32_t nFaults;    // NavFault bits
    bool bCellStart;     // the VOBU starts its cell
    int nVob, nCell;     // the cell, as the cell address table names it
    int64_t llCellTicks; // 90 kHz from the cell's start to the VOBU's; -1 unknown
};

struct NavPassReport {
    int64_t llVobus = 0;        // VOBUs walked
    int64_t llIntact = 0;       // left as they were
    int64_t llOutside = 0;      // address map entries past the stream or in no cell
    std::vector<NavFix> vFixes; // in sector order
    bool bIoFailed = false;     // a sector could not be read or written
};

// Walks the stream; with bWrite, writes every mended or made NAV pack back
// (and nothing else). Without it, only reports what it would do: the
// navigation check. False when a sector could not be moved.
bool RunNavPass(SectorStore &store, const NavLayout &layout, bool bWrite, NavPassReport &report);

} // namespace disc
} // namespace pellicor

#endif

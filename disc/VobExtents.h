/* SPDX-License-Identifier: Zlib */
// How many sectors an information file gives each of its VOB streams: the
// disc's own menu (VIDEO_TS.VOB) in VIDEO_TS.IFO, a title set's menu and
// its titles in VTS_nn_0.IFO. An authoring tool lays the files out one after
// the other on the disc, IFO, menu, titles, BUP, and writes where each
// begins and where the last ends; the lengths follow from those. They are
// what a stream measured before it was cut short.
#ifndef PELLICOR_DISC_VOBEXTENTS_H
#define PELLICOR_DISC_VOBEXTENTS_H

#include <cstdint>
#include <string>

namespace pellicor {
namespace disc {

struct VobExtents {
    int64_t llMenuSectors = 0;  // 0: no menu VOB
    int64_t llTitleSectors = 0; // 0 in VIDEO_TS.IFO
};

// Reads them from the bytes of title set nTitleSet's (0: the disc's own)
// information file, as ChooseIfo kept it. False when the file is too short,
// is not of that kind or its sectors contradict each other.
bool ReadVobExtents(const std::string &strIfo, int nTitleSet, VobExtents &extents);

} // namespace disc
} // namespace pellicor

#endif

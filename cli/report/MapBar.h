/* SPDX-License-Identifier: Zlib */
// The bar of one file or title set on the damage map, as an inline SVG
// element: the whole title in good colour, every stretch and clock jump
// over it where it lies, chapter starts as ticks, and an axis.
//
// The bar is kBarWidth units wide, a pixel each at its natural size.
// Stretches that share a pixel are drawn as one mark that names them all,
// so a title with thousands of stretches stays a bar of at most kBarWidth
// marks; each mark tells, by data-first and data-count, which stretches
// (in the order given) it stands for.
#ifndef PELLICOR_CLI_REPORT_MAPBAR_H
#define PELLICOR_CLI_REPORT_MAPBAR_H

#include <string>

#include "DamageMap.h"

namespace pellicor {
namespace cli {

const int kBarWidth = 1200;

// True when the bar is laid out in playback time: the track has a
// duration, and a start time for every stretch and jump.
bool UsesPlayTime(const MapTrack &track);
// "damaged", "unreadable", ...: the kind's name in class names and text.
const char *KindName(MapStretchKind eKind);

// The track's stretches and jumps must be in source order. strId prefixes
// the ids the marks point at (strId-s0, strId-j0: the table's rows).
std::string MapBarSvg(const MapTrack &track, const std::string &strId);

} // namespace cli
} // namespace pellicor

#endif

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

#include <optional>
#include <string>

#include "DamageMap.h"

namespace pellicor {
namespace cli {

const int kBarWidth = 1200;

// The page's kinds of stretch, a colour each.
enum MapStretchKind {
    MAP_DAMAGED,    // passed over: the bytes are not in the result
    MAP_UNREADABLE, // sectors the drive could not read, read as zeros
    MAP_UNREAD,     // never read (a mapfile's area, the rest after a failed read): not known to be damage
    MAP_SALVAGED,   // kept, but rebuilt or changed by salvage
    MAP_NAVIGATION, // where a player stops or goes astray: marked apart, above the bar
};

// Before the first cell, between packs and at the end are all damaged.
MapStretchKind MapKindOf(DamageKind eKind);

// True when the bar is laid out in playback time: the track's times are
// known and it lasts.
bool UsesPlayTime(const MapTrack &track);
// "damaged", "unreadable", ...: the kind's name in class names and text.
const char *KindName(MapStretchKind eKind);

// Where in playback time a stretch or jump lies (where playback goes on
// past it, as the text report and the JSON tell it) and how much playback
// it cost, in seconds, when the track knows.
std::optional<double> TimeOf(const MapTrack &track, const DamageStretch &s);
std::optional<double> LostOf(const MapTrack &track, const DamageStretch &s);
std::optional<double> TimeOf(const MapTrack &track, const MapJump &j);
std::optional<double> LostOf(const MapTrack &track, const MapJump &j);

// The track's stretches, jumps and findings must be in source order. strId prefixes
// the ids the marks point at (strId-s0, strId-j0: the table's rows).
std::string MapBarSvg(const MapTrack &track, const std::string &strId);

} // namespace cli
} // namespace pellicor

#endif

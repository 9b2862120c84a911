/* SPDX-License-Identifier: Zlib */
// The damage map: one self-contained HTML page (inline CSS, script and
// SVG, nothing fetched) that shows, for each file or title set, a bar of
// the title with its damaged, unreadable, unread and salvaged stretches
// and its clock jumps, and lists every one of them in a table below it.
// The bar and the table are written here, in the document itself: the
// page reads and prints without its script, which only adds the details
// of what is clicked.
//
// The page knows nothing of runs: the caller fills the plain structs
// below, leaving unknown what it does not know.
#ifndef PELLICOR_CLI_REPORT_DAMAGEMAP_H
#define PELLICOR_CLI_REPORT_DAMAGEMAP_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellicor {
namespace cli {

enum MapStretchKind {
    MAP_DAMAGED,    // passed over: the bytes are not in the result
    MAP_UNREADABLE, // sectors the drive could not read, read as zeros
    MAP_UNREAD,     // never read (a mapfile's area, the rest after a failed read): not known to be damage
    MAP_SALVAGED,   // kept, but rebuilt or changed by salvage
};

struct MapStretch {
    MapStretchKind eKind = MAP_DAMAGED;
    int64_t llOffset = 0; // source byte offset (of the title set's stream)
    int64_t llLength = 0; // bytes; 0 for an action at one place
    // Where in playback time the stretch lies (where playback goes on past
    // it, as the text report and the JSON tell it) and how much playback it
    // cost, in seconds; unknown when not given.
    std::optional<double> dStartSeconds;
    std::optional<double> dLostSeconds;
    // 1-based, 0: not known.
    int nTitle = 0;
    int nChapter = 0;
    int nCell = 0;
    std::string strNote; // "before the first cell", "pack rebuilt"; may be empty
};

struct MapJump {
    int64_t llOffset = 0;               // the first pack of the new clock
    std::optional<double> dSeconds;     // its playback time
    std::optional<double> dLostSeconds; // what the clocks around it say it cost
    std::string strNote;                // "SCR 761764 -> 0"
};

// One file or title set: one bar, one table.
struct MapTrack {
    // Shown as given (escaped for HTML here): UTF-8 whose control
    // characters the caller has already made visible.
    std::string strLabel;
    int64_t llSize = 0; // bytes of the source, the bar's length without a duration
    // With a duration and a start time for every stretch and jump the bar
    // is laid out in playback time; otherwise by byte offset.
    std::optional<double> dDurationSeconds;
    std::vector<MapStretch> vStretches; // any order: the page sorts them
    std::vector<MapJump> vJumps;
    std::vector<double> vChapterSeconds; // where each chapter starts; ticks in a time layout
    std::vector<std::string> vSummary;   // lines shown above the table, in order
};

struct DamageMapPage {
    std::string strTitle; // the document's title and heading
    std::vector<MapTrack> vTracks;
};

// The whole document.
std::string DamageMapHtml(const DamageMapPage &page);

// Writes the document to strPath, replacing a file of that name only once
// the new one is whole: true, or false with strError saying why.
bool WriteDamageMap(const DamageMapPage &page, const std::string &strPath, std::string &strError);

} // namespace cli
} // namespace pellicor

#endif

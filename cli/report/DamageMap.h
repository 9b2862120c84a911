/* SPDX-License-Identifier: Zlib */
// The damage map: one self-contained HTML page (inline CSS, script and
// SVG, nothing fetched) that shows, for each file or title set, a bar of
// the title with its damaged, unreadable, unread and salvaged stretches
// and its clock jumps (and on a disc where a player stops), and lists every
// one of them in a table below it.
// The bar and the table are written here, in the document itself: the
// page reads and prints without its script, which only adds the details
// of what is clicked.
//
// The page knows nothing of runs: the caller fills the plain structs
// below and the stretches of DamageStretch.h, the one stretch type the
// reports share.
#ifndef PELLICOR_CLI_REPORT_DAMAGEMAP_H
#define PELLICOR_CLI_REPORT_DAMAGEMAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "DamageStretch.h"

namespace pellicor {
namespace cli {

struct MapJump {
    int64_t llOffset = 0;    // the first pack of the new clock
    double dSeconds = 0;     // its playback time
    double dLostSeconds = 0; // what the clocks around it say it cost
    std::string strNote;     // "SCR 761764 -> 0"
};

// What a disc's navigation check found in the track's stream: where a
// player stops or goes astray.
struct MapFinding {
    DamageStretch stretch; // DAMAGE_NAVIGATION: its sector, playback time and place
    std::string strText;   // "a player stops here: title 1, chapter 4, 0:00:12.00 (...)"
};

// A stretch where the decode check found pictures or audio frames that
// fail to decode or come out concealed: kept bytes, broken pictures.
struct MapDecoded {
    double dStart = 0, dEnd = 0; // seconds of playback
    int64_t llOffset = -1;       // of its first packet, where known: its place on a bar by bytes
    std::string strText;         // "pictures damaged: 0:00:04.20–0:00:09.80, 137 pictures"
};

// One file or title set: one bar, one table.
struct MapTrack {
    // Shown as given (escaped for HTML here): UTF-8 whose control
    // characters the caller has already made visible.
    std::string strLabel;
    int64_t llSize = 0; // bytes of the source, the bar's length without a duration
    // The times of the stretches and jumps and the duration are known, in
    // seconds of playback; then the bar is laid out in playback time, else
    // by byte offset. Salvage loses no time: its stretches have none.
    bool bTimed = false;
    double dDurationSeconds = 0;
    std::vector<DamageStretch> vStretches; // any order: the page sorts them
    std::vector<MapJump> vJumps;
    std::vector<MapFinding> vFindings; // any order
    std::vector<MapDecoded> vDecoded;  // --decode: in time order
    // Findings told with the track that lie in none of its sectors (an
    // IFO, a menu not scanned): listed above the table, not marked.
    std::vector<std::string> vOtherFindings;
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

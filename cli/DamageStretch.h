/* SPDX-License-Identifier: Zlib */
// One stretch of a source that is not as it should be, in the one type
// that carries it from the run's record through the file's report to the
// text, the JSON and the damage map page: the engine's records of what it
// passed over between packs and the mapfile's unread areas are stretches,
// and so are what the report adds to them (before the first cell, the
// tail, the sectors a rescue read as zeros, the packs salvage changed),
// on a disc the sectors where its navigation check found a player stops,
// and what a title set lacks.
// The report then places each in playback time and in the disc's titles.
// Plain data of the standard types only: the page's writer takes it too,
// and knows nothing of runs.
#ifndef PELLICOR_CLI_DAMAGESTRETCH_H
#define PELLICOR_CLI_DAMAGESTRETCH_H

#include <cstdint>

namespace pellicor {
namespace cli {

enum DamageKind {
    // Left out of the copy:
    DAMAGE_BEFORE_FIRST_CELL,
    DAMAGE_BETWEEN_PACKS, // passed over between two whole packs
    DAMAGE_TAIL,          // after the last whole pack
    // Never read from the medium (an area a mapfile does not show as
    // finished, a sector a rescue could not read), or the rest after a read
    // failed: not known to be damage.
    DAMAGE_UNREAD,
    // Kept, but not as the source had it:
    DAMAGE_UNREADABLE, // sectors a rescue could not read, read as zeros
    DAMAGE_SALVAGED,   // a pack salvage rebuilt or changed
    // Neither left out nor changed: a sector of a disc's stream where a
    // player stops or goes astray (the navigation check's findings).
    DAMAGE_NAVIGATION,
    // Not in the source at all: a part of a title set that is missing, what
    // lies past the end of an image cut short. Its offset is where in the
    // source it would have been; its length the bytes that are lacking, 0
    // when nothing tells how many.
    DAMAGE_MISSING,
};

// Where a position lies in a DVD title set, when its IFO tells; 0: not known.
struct TitlePlace {
    int nTitle = 0;
    int nChapter = 0;
    int nCell = 0;
};

struct DamageStretch {
    int64_t llOffset = 0; // in the source
    int64_t llLength = 0; // bytes; 0 for what salvage did at one place
    DamageKind eKind = DAMAGE_BETWEEN_PACKS;
    bool bUnexamined = false; // DAMAGE_UNREAD: the rest after a read failed, which is not dropped
    // Once the report has placed it: where playback goes on after it (0
    // before the first cell, the duration at the end), and the playback
    // time it cost, in seconds.
    double dTime = 0;
    double dLost = 0;
    TitlePlace place = {}; // where it begins
    // A few words on it for the page ("pack rebuilt"): text that outlives
    // the stretch, a literal as a rule.
    const char *pszNote = "";
};

} // namespace cli
} // namespace pellicor

#endif

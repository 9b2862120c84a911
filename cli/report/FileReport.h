/* SPDX-License-Identifier: Zlib */
// The report of one file, made once from its run and read by every
// printer: the text report, the JSON record, the map bar and the page.
// Positions are in playback time of the repaired title (seconds from the
// first time stamp the copy keeps, on the clock it writes); lost time is
// presentation time whose packets are gone.
#ifndef PELLICOR_CLI_FILEREPORT_H
#define PELLICOR_CLI_FILEREPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "Damage.h"
#include "run/Batch.h"

namespace pellicor {
namespace cli {

// Where a position lies in a DVD title set, when its IFO tells; 0: not known.
struct TitlePlace {
    int nTitle = 0;
    int nChapter = 0;
    int nCell = 0;
};

// A stretch the repair leaves out (Damage.h tells the kinds).
struct ReportStretch {
    DamageWhere eWhere;
    int64_t llOffset; // in the source
    int64_t llLength;
    double dTime; // where playback goes on after it; 0 before the first cell, the duration at the end
    // Playback time it cost: the step of the source clock across it past
    // one pack's time; where the clock steps back, or before the first cell
    // and at the end, its bytes at the stream's average rate.
    double dLost;
    bool bUnexamined; // the rest after a read failed: not known to be damage, not dropped
    TitlePlace place; // where it begins
};

// A clock jump that the repair re-stamped.
struct ReportJump {
    int64_t llOffset;  // the pack that starts the new clock
    int64_t llPrevScr; // the source's SCR before and at it (90 kHz)
    int64_t llScr;
    double dTime;
    // What the clocks around it say is gone: the forward step of the source
    // clock past one pack's time; 0 for a step back (a new clock tells
    // nothing) and when a stretch ends at it, which then holds the loss.
    double dLost;
    bool bAfterStretch; // a damage stretch ends at its pack
    TitlePlace place;
};

// Sectors that rescue reading could not read and read as zeros.
struct ReportUnreadable {
    int64_t llOffset;
    int64_t llSectors; // of 2048 bytes
    double dTime;
    double dLost; // the share of the stretches' loss that lies in these sectors
    TitlePlace place;
};

// What salvage did (PELLICOR_EXT_SALVAGE_*), at a source offset.
struct ReportSalvage {
    int64_t llOffset;
    int32_t nKind;
    double dTime;
};

// A repair's outcome, for the one-pass report of repair --json.
struct ReportResult {
    std::string strTarget;
    int64_t llPacksWritten; // -1: the run never wrote
};

struct FileReport {
    std::string strFile; // as given
    int nStatus = 0;     // the exit status for this file
    std::string strError;
    bool bEngineRan = false; // the figures below are valid
    bool bFound = false;     // a first good cell was found: the lists are valid
    int64_t llSize = 0;
    int64_t llFirstCell = -1;
    int64_t llPacksKept = 0;
    int64_t llBytesDropped = 0;            // everything but what was never read
    int64_t llPaddingBytes = 0;            // salvage's padding in the packs kept
    PellicorExtSalvageStats salvage = {};  // salvage's counts, all 0 without it
    bool bTimed = false;                   // the copy kept time stamps: times are measured, not 0
    double dDuration = 0;                  // the playback time of the result
    std::vector<ReportStretch> vStretches; // in source order
    std::vector<ReportJump> vJumps;
    std::vector<ReportUnreadable> vUnreadable;
    std::vector<ReportSalvage> vSalvage;
    std::vector<double> vChapterTimes; // where each chapter starts, when a title set's IFO tells
    double dLost = 0;                  // the stretches' and the jumps' loss together
    int nPlaces = 0;                   // stretches, and jumps with a loss of their own
    bool bHasResult = false;
    ReportResult result;
};

// item's report; bRepair: the item was a repair (its target and packs
// written go into the result).
FileReport MakeFileReport(const BatchItem &item, bool bRepair);

} // namespace cli
} // namespace pellicor

#endif

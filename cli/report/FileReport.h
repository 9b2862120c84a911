/* SPDX-License-Identifier: Zlib */
// The report of one file, made once from its run and read by every
// printer: the scan's text report, the repair summary, the JSON record,
// the terminal bar and the page.
// Positions are in playback time of the repaired title (seconds from the
// first time stamp the copy keeps, on the clock it writes); lost time is
// presentation time whose packets are gone.
#ifndef PELLICOR_CLI_FILEREPORT_H
#define PELLICOR_CLI_FILEREPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "DamageStretch.h"
#include "run/Batch.h"

namespace pellicor {
namespace cli {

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

// What salvage did (PELLICOR_EXT_SALVAGE_*), at a source offset.
struct ReportSalvage {
    int64_t llOffset;
    int32_t nKind;
    double dTime;
};

// A finding of a disc's navigation check, in the file's report: in its
// stream, placed on the playback clock as the other entries are.
struct ReportNavigation {
    NavigationFinding finding;
    double dTime = 0; // finding.bInStream: where its sector lies in the playback
};

// A repair's outcome, for its summary and the one-pass report of repair
// --json.
struct ReportResult {
    std::string strTarget;
    int64_t llPacksWritten = -1; // -1: the run never wrote
    double dSeconds = 0;         // the time the repair took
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
    // Clock jumps re-stamped, as the engine counted them: vJumps lacks some
    // when memory ran short.
    int64_t llDiscontinuities = 0;
    int64_t llBytesDropped = 0;           // everything but what was never read
    int64_t llPaddingBytes = 0;           // salvage's padding in the packs kept
    PellicorExtSalvageStats salvage = {}; // salvage's counts, all 0 without it
    // Every sector kept in its place (repair --dvd): what the copy did so,
    // all 0 otherwise. The jumps were then told, not re-stamped.
    PellicorExtLayoutStats layout = {};
    bool bTimed = false;  // the copy kept time stamps: times are measured, not 0
    double dDuration = 0; // the playback time of the result
    // What the repair leaves out, in source order (Damage.h). The playback
    // time a stretch cost is the step of the source clock across it past
    // one pack's time; where the clock steps back, or before the first cell
    // and at the end, its bytes at the stream's average rate.
    std::vector<DamageStretch> vStretches;
    std::vector<ReportJump> vJumps;
    // Sectors that rescue reading could not read and read as zeros
    // (DAMAGE_UNREADABLE, whole sectors of 2048 bytes); the loss of each is
    // the share of the stretches' loss that lies in its sectors.
    std::vector<DamageStretch> vUnreadable;
    std::vector<ReportSalvage> vSalvage;
    // What the source lacks (DAMAGE_MISSING): its time is where playback
    // goes on after it, its loss what the clock steps across it, or where
    // the clock tells nothing (the end, a title's start) its bytes at the
    // stream's average rate.
    std::vector<DamageStretch> vMissing;
    std::vector<double> vChapterTimes;         // where each chapter starts, when a title set's IFO tells
    std::vector<ReportNavigation> vNavigation; // a disc's scan: what a player meets, in the check's order
    double dLost = 0;                          // the stretches' (missing ones too) and the jumps' loss together
    int nPlaces = 0;                           // stretches, missing ones, and jumps with a loss of their own
    bool bHasResult = false;
    ReportResult result;
};

// item's report; bRepair: the item was a repair (its target and packs
// written go into the result).
FileReport MakeFileReport(const BatchItem &item, bool bRepair);
// Every sector kept in its place: the bytes of the source past the sectors
// its IFO gives, which the copy left out as damage; 0 otherwise.
int64_t BytesPastLayout(const FileReport &report);

} // namespace cli
} // namespace pellicor

#endif

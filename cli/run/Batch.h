/* SPDX-License-Identifier: Zlib */
// Runs repairs or scans of many files, a few at once, with one progress
// display, and reports each file's outcome in command-line order as soon
// as it and every file before it have ended. A stop request (SIGINT,
// SIGTERM, SIGHUP; Ctrl-C and the console's other events on Windows) stops
// every running job from the main thread.
#ifndef PELLICOR_CLI_BATCH_H
#define PELLICOR_CLI_BATCH_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CellMap.h"
#include "DamageStretch.h"
#include "DecodeRun.h"
#include "MachineProgress.h"
#include "NavigationCheck.h"
#include "ProgressBar.h"
#include "RepairRun.h"
#include "SourceFile.h"
#include "TargetFile.h"
#include "platform/Signals.h"

namespace pellicor {
namespace cli {

struct BatchSettings {
    PellicorExtSettings engine; // every run's (EngineSettings)
    int nJobs;
    std::string strCommandLine; // named in the mapfiles a rescue writes
    bool bForce;
    bool bKeepPartial;
    // The engine's lines carry the file's name: several files are repaired.
    bool bLabelLines;
    ProgressBar::Mode eProgress;
    MachineProgress *pProgress = nullptr; // --progress=FD: blocks for programs there
};

// One file of the batch. strTarget empty: a scan, which writes nothing.
struct BatchItem {
    std::string strSource;
    std::string strTarget;
    bool bKeepClock = false; // the first pack starts the clock as it is
    // 0 or more: every sector keeps its place, the target padded up to this
    // many sectors (0: the source's length); -1: the plain copy.
    int64_t llLayoutSectors = -1;
    int64_t llMapBase = 0;     // where the source lies in the medium a mapfile speaks of; -1: in none
    std::string strMapfileOut; // a rescue writes the map of what it read here
    std::string strMapStem;    // when set, that map is strMapStem.map rather than beside the target
    std::string strNote;       // told on stderr before the file's report
    // A title set's cells, where its IFO tells: the reports name the title,
    // chapter and cell of what they list.
    std::vector<disc::CellPlace> vCells;
    // What the stream lacks (DAMAGE_MISSING, placed in the disc's titles
    // where its IFO tells), told on stderr before the run. Unless empty,
    // strIncomplete fails a run that succeeds: EXIT_INCOMPLETE, with it as
    // the file's error. bNothingToRead: all of it is missing, and no run
    // starts.
    std::vector<DamageStretch> vMissing;
    std::string strIncomplete;
    bool bNothingToRead = false;
    // What the navigation check of a disc's scan found that belongs here.
    std::vector<NavigationFinding> vNavigation;
    // --decode: what the decode check found in the source, and in the
    // target a repair wrote.
    DecodeFindings decodedSource;
    DecodeFindings decodedTarget;

    int nStatus = 0;         // exit status of this file
    std::string strMessage;  // what went wrong, when nStatus is not 0
    bool bEngineRan = false; // result is valid
    RunResult result = {};
    // The source's SCR (90 kHz) at the first good cell, read back after the
    // run: how much playback time the clock allows before it. -1: not known.
    int64_t llFirstCellScr = -1;
    double dSeconds = 0;

    SourceFile source;
    // Set before the run for a target of the command's own making (parts);
    // else made for strTarget.
    std::unique_ptr<TargetFile> pTarget;
    std::unique_ptr<RepairRun> pRun;
    bool bEnded = false;
    double dStart = 0;
};

class Batch {
public:
    typedef std::function<void(const BatchItem &)> Reporter;

    Batch(const BatchSettings &settings, Reporter report) : m_settings(settings), m_report(report) {}

    // Runs every item; returns the batch's exit status.
    int Run(std::vector<std::unique_ptr<BatchItem>> &vItems);

private:
    void StartItem(BatchItem &item);
    void EndItem(BatchItem &item, StopRequest eStop);
    void Fail(BatchItem &item, int nStatus, const std::string &strMessage);
    void ReportReady(std::vector<std::unique_ptr<BatchItem>> &vItems);
    int Settle(std::vector<std::unique_ptr<BatchItem>> &vItems, std::vector<BatchItem *> &vRunning, StopRequest eStop);

    BatchSettings m_settings;
    Reporter m_report;
    ProgressBar *m_pBar = nullptr;
    size_t m_nReported = 0;
};

} // namespace cli
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include <cstdio>
#include <map>

#include "CommandRun.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "Options.h"
#include "PathText.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "report/DecodeReport.h"
#include "report/FileReport.h"
#include "report/MapOutput.h"
#include "report/RepairSummary.h"
#include "report/ReportJson.h"
#include "run/Batch.h"
#include "run/EngineSettings.h"
#include "run/MapfileOptions.h"
#include "run/TitlePlan.h"
#include "run/TitlesPlan.h"

namespace pellicor {
namespace cli {

// The options and operands before anything is planned: EXIT_OK, or the
// usage error (or the -o DIR that cannot be written into) told. bDisc:
// SRC is a DVD-Video folder, image or drive, repaired into DIR.
static int CheckOperands(const Options &options, bool &bDisc)
{
    if (options.bJson && options.bVerbose)
        return UsageError(COMMAND_REPAIR, "--json and --verbose both write to standard output; choose one");
    // True only for the plain form DISC DIR. The count is tested before vOperands[0] is touched,
    // and IsDiscSource is asked only when the form fits. With --join or -o it stays false even if
    // an operand is a disc.
    bDisc = !options.bJoin && options.strOutDir.empty() && options.vOperands.size() == 2 &&
            TitlePlan::IsDiscSource(options.vOperands[0]);
    // Every path through this block returns, so the checks further down do not apply to --dvd. A
    // rule that should hold for it too has to be placed in here or above.
    if (options.bDvd) {
        if (options.bJoin || !options.strOutDir.empty() || options.vOperands.size() != 2)
            return UsageError(COMMAND_REPAIR, "--dvd takes a DVD-Video folder, image or drive and the folder to "
                                              "write its VIDEO_TS into: DISC OUT");
        if (options.bParts || options.llPartSize)
            return UsageError(COMMAND_REPAIR, "--dvd writes each title set's parts at the disc's own sizes: "
                                              "--parts and --part-size do not go with it");
        if (options.bTitles)
            return UsageError(COMMAND_REPAIR, "--dvd writes the whole disc and --titles one file per title: choose "
                                              "one");
        // --join, -o and a wrong number of operands have been refused by now, so a false bDisc can
        // only mean that IsDiscSource said no. That is a matter of the source, not of usage, hence
        // the other exit status.
        if (!bDisc) {
            std::fprintf(stderr, "pellicor: %s is no DVD-Video folder, image or drive\n",
                         Printable(options.vOperands[0]).c_str());
            return EXIT_NOT_DISC;
        }
        return EXIT_OK;
    }
    if (options.llPartSize && !options.bParts)
        return UsageError(COMMAND_REPAIR,
                          "--part-size sets the size of the parts --parts writes: give --parts with it");
    // As bDisc is false with --join and with -o, this one test also refuses the three options in
    // those forms.
    if ((options.bParts || options.bMenus || options.llPartSize) && !bDisc)
        return UsageError(COMMAND_REPAIR, "--parts, --part-size and --menus go with a DVD-Video folder, image or drive "
                                          "as SRC");
    // 0 stands for not given in both fields; the parser accepts numbers from 1 only.
    if ((options.nTitle > 0 || options.nAngle > 0) && !options.bTitles)
        return UsageError(COMMAND_REPAIR, "--title and --angle choose among a disc's titles: give --titles with them");
    // Checks the form alone: bDisc is not consulted, and AddTitles later gets the two operands as
    // they are.
    if (options.bTitles && (options.bJoin || options.bParts || options.bMenus || !options.strOutDir.empty() ||
                            options.vOperands.size() != 2))
        return UsageError(COMMAND_REPAIR, "--titles takes a DVD-Video folder, image or drive and a folder: "
                                          "--titles DISC DIR");
    if (options.bTitles)
        return EXIT_OK;
    if (options.bJoin) {
        // Two is the least that leaves one part and a target. PlanItems counts on it when it
        // splits off the last operand.
        if (!options.strOutDir.empty() || options.vOperands.size() < 2)
            return UsageError(COMMAND_REPAIR, "--join takes the parts, in order, then the target: PART... DST");
    } else if (options.strOutDir.empty()) {
        // SRC DST, or DISC DIR.
        if (options.vOperands.size() != 2)
            return UsageError(COMMAND_REPAIR, options.vOperands.size() < 2 ? "give SRC and DST, or -o DIR FILE..."
                                                                           : "give SRC and DST only; for several files "
                                                                             "use -o DIR FILE...");
    } else {
        if (options.vOperands.empty())
            return UsageError(COMMAND_REPAIR, "give the files to repair into " + Printable(options.strOutDir));
        // Made when it is not there, as a disc's DIR is.
        int nErr = ExamineFolder(options.strOutDir);
        PathInfo info;
        // A folder is made only when the path itself cannot be examined. If something is there
        // that cannot serve, bMade stays false and the first error is the one told. bMade also
        // picks the wording below: it says that making was tried, not that it worked.
        const bool bMade = nErr != 0 && Examine(options.strOutDir, info) != 0;
        if (bMade)
            nErr = MakeFolder(options.strOutDir);
        if (nErr != 0) {
            std::fprintf(stderr, "pellicor: cannot %s %s: %s\n", bMade ? "make the folder" : "write into",
                         Printable(options.strOutDir).c_str(), ErrorText(nErr).c_str());
            return EXIT_TARGET;
        }
    }
    return EXIT_OK;
}

// One item per stream to repair, from operands that CheckOperands has
// passed: EXIT_OK, or the status told. Files into -o DIR that would share
// a target are refused here.
static int PlanItems(const Options &options, bool bDisc, TitlePlan &plan,
                     std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    if (options.bJoin) {
        // All operands but the last are parts: A B OUT gives the parts A and B and the target OUT.
        // CheckOperands has made sure of at least two, so end() - 1 is valid.
        std::vector<std::string> vParts(options.vOperands.begin(), options.vOperands.end() - 1);
        // Any status but 0 ends the planning, which works only as long as EXIT_OK is 0. The same
        // pattern is used for each step in Repair.
        if (const int nStatus = plan.AddJoin(vParts, options.vOperands.back(), options, vItems))
            return nStatus;
    } else if (bDisc) {
        // Tested before the plain SRC DST case, since both have two operands and no -o; only bDisc
        // tells them apart.
        if (const int nStatus = plan.AddDisc(options.vOperands[0], options.vOperands[1], options, vItems))
            return nStatus;
    } else if (options.strOutDir.empty()) {
        vItems.emplace_back(new BatchItem);
        vItems.back()->strSource = options.vOperands[0];
        vItems.back()->strTarget = options.vOperands[1];
    } else {
        // Goes from target to the source that claimed it. With -o out, a/x.vob and b/x.vob both
        // become out/x.vob, so the second is refused before anything is repaired, and the message
        // can name both. Naming one file twice is refused the same way.
        std::map<std::string, std::string> mSeen;
        for (const std::string &strFile : options.vOperands) {
            const std::string strTarget = JoinPath(options.strOutDir, BaseName(strFile));
            auto it = mSeen.find(strTarget);
            if (it != mSeen.end())
                return UsageError(COMMAND_REPAIR, Printable(it->second) + " and " + Printable(strFile) +
                                                      " would both be written to " + Printable(strTarget));
            mSeen[strTarget] = strFile;
            vItems.emplace_back(new BatchItem);
            vItems.back()->strSource = strFile;
            vItems.back()->strTarget = strTarget;
        }
    }
    if (options.bKeepClock)
        for (auto &pItem : vItems)
            pItem->bKeepClock = true;
    return EXIT_OK;
}

// Everything after the options are read. progress has the figures of
// the run; the caller ends it with the status returned.
static int Repair(const Options &options, MachineProgress &progress, int argc, char **argv)
{
    bool bDisc = false;
    if (const int nStatus = CheckOperands(options, bDisc))
        return nStatus;
    // Declared before the items, which read the streams and the map these
    // hold.
    TitlePlan plan;
    TitlesPlan titles;
    mapfile::RescueMap map;
    std::vector<std::unique_ptr<BatchItem>> vItems;
    // With --titles the items come from TitlesPlan and PlanItems is not called. Either way vItems
    // is complete afterwards, which PrepareItems needs to see every target and to hand out the
    // map.
    if (const int nStatus = options.bTitles
                                ? titles.AddTitles(options.vOperands[0], options.vOperands[1], options, vItems)
                                : PlanItems(options, bDisc, plan, vItems))
        return nStatus;
    if (const int nStatus = PrepareItems(COMMAND_REPAIR, options, map, vItems))
        return nStatus;
    // Has to follow PrepareItems, which is what reads --mapfile into map.
    if (options.bTitles && !options.strMapfile.empty())
        titles.UseMediumMap(map);

    BatchSettings settings;
    settings.engine = EngineSettings(options);
    settings.nJobs = options.nJobs > 0 ? options.nJobs : ProcessorCount();
    long nFileLimit = 0;
    // Keeps the number asked for, as settings.nJobs is overwritten on the next line and the
    // message has to give both.
    const int nWanted = settings.nJobs;
    settings.nJobs = JobsWithinFileLimit(nWanted, &nFileLimit);
    // Told only when the user chose the number with --jobs; a count taken from the processors is
    // lowered in silence.
    if (nFileLimit > 0 && options.nJobs > 0)
        std::fprintf(stderr,
                     "pellicor: repairing %d files at once, not %d: the limit of open files is %ld (ulimit -n)\n",
                     settings.nJobs, nWanted, nFileLimit);
    settings.strCommandLine = CommandLineText(argc, argv);
    settings.bForce = options.bForce;
    settings.bKeepPartial = options.bKeepPartial;
    settings.bLabelLines = vItems.size() > 1;
    settings.eProgress = ProgressBar::ModeFor(stderr, options.bQuiet);
    // The engine's own lines would tear the bar apart on a shared terminal.
    if (options.bVerbose && settings.eProgress == ProgressBar::MODE_TERMINAL)
        settings.eProgress = ProgressBar::MODE_NONE;

    // Borrowed, not owned: the object belongs to the caller and outlives this function's batch.
    settings.pProgress = &progress;

    const bool bQuiet = options.bQuiet;
    const bool bRescue = options.bRescue;
    const bool bSalvage = options.bSalvage;
    const bool bJson = options.bJson;
    // With --json the report of each file, as scan --json makes it, with
    // the repair's result, in place of the summary: one read gives both.
    std::vector<std::string> vJson;
    const bool bDecode = options.bDecode;
    // The callback holds vJson and vItems by reference, so both have to live until Run has
    // returned. It gets the item as const, while the decode check has to store its results in it,
    // so the loop finds the same object in vItems by its address. That check comes first because
    // the output below reads decodedSource and decodedTarget.
    Batch batch(settings, [bQuiet, bRescue, bSalvage, bJson, bDecode, &vJson, &vItems](const BatchItem &item) {
        // The source and what was made of it decoded, before and after.
        for (auto &p : vItems)
            if (bDecode && p.get() == &item)
                CheckItemDecoding(*p, true);
        // A title set that lacks a part is repaired all the same.
        const bool bRepaired = item.nStatus == EXIT_OK || (item.nStatus == EXIT_INCOMPLETE && item.bEngineRan);
        // With --json each item gets its report, failed ones too and whatever --quiet says. The
        // text summary is only for items that count as repaired, and --quiet drops it.
        if (!bJson && (!bRepaired || bQuiet))
            return;
        const FileReport report = MakeFileReport(item, true);
        if (bJson) {
            vJson.push_back(WithDecodeJson(FileReportJson(report, bSalvage), item.decodedSource, item.decodedTarget));
        } else {
            PrintRepairSummary(report, bRescue, bSalvage);
            std::fputs(
                (DecodeText(item.decodedSource, "the source") + DecodeText(item.decodedTarget, "repaired")).c_str(),
                stdout);
        }
    });
    // From here the status is handed from step to step: each takes the one so far and returns the
    // one to go on with, so a new step should pass it along rather than start from EXIT_OK.
    int nBatchStatus = batch.Run(vItems);
    // The navigation comes after the run, once the streams have been through the engine, and
    // before Finish settles the status. Its second argument asks for silence, since with --json
    // standard output is for the document.
    if (options.bDvd)
        nBatchStatus = plan.WriteNavigation(nBatchStatus, bQuiet || bJson);
    // plan.Finish runs first, as its result is the argument of titles.Finish. Both are called in
    // every mode, also when that plan was given nothing to do.
    const int nRunStatus = titles.Finish(plan.Finish(nBatchStatus, options.bAllowGaps), settings.strCommandLine);
    // Written after the run because the page is made from the items and their results; without a
    // page the status passes through unchanged.
    const int nStatus = options.strMapPage.empty() ? nRunStatus : WriteMapPage(options.strMapPage, vItems, nRunStatus);
    // Printed once and last, so that all the reports gathered by the callback stand in one
    // document. The disc's outcome is added only when WrittenDisc gives one; otherwise the text
    // passed is empty.
    if (bJson)
        PrintJsonDocument(vJson, plan.WrittenDisc() ? DiscOutcomeJson(*plan.WrittenDisc()) : std::string());
    return nStatus;
}

int RunRepairCommand(int argc, char **argv)
{
    return RunCommand(COMMAND_REPAIR, Repair, argc, argv);
}

} // namespace cli
} // namespace pellicor

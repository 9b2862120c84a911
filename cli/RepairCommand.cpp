// SPDX-License-Identifier: Zlib
#include <cstdio>
#include <map>

#include "Batch.h"
#include "CommandRun.h"
#include "Commands.h"
#include "Damage.h"
#include "EngineSettings.h"
#include "ExitStatus.h"
#include "FileReport.h"
#include "Help.h"
#include "MapfileOptions.h"
#include "Options.h"
#include "PathText.h"
#include "ReportJson.h"
#include "SalvageReport.h"
#include "TitlePlan.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "report/MapOutput.h"

namespace pellicor {
namespace cli {

// Prints the total first, then each run as a count and its offset. Runs of 3 sectors at 100 and 2
// at 500 give "5, read as zeros: 3 at 100, 2 at 500".
static void PrintUnreadable(const std::vector<SectorRun> &v)
{
    if (v.empty()) {
        std::printf("  unreadable sectors:     none\n");
        return;
    }
    int64_t llCount = 0;
    for (const SectorRun &r : v)
        llCount += r.llCount;
    std::printf("  unreadable sectors:     %lld, read as zeros:", static_cast<long long>(llCount));
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s %lld at %lld", i ? "," : "", static_cast<long long>(v[i].llCount),
                    static_cast<long long>(v[i].llOffset));
    std::printf("\n");
}

// Prints the figures of one repaired item. The damage is listed once by ListDamage and then added
// up by kind, so the separate lengths and their sum come from the same list.
static void PrintSummary(const BatchItem &item, bool bRescue, bool bSalvage)
{
    const RunResult &r = item.result;
    const std::vector<DamageStretch> v = ListDamage(r);
    const long long llLead = TotalLength(v, DAMAGE_BEFORE_FIRST_CELL);
    const long long llBetween = TotalLength(v, DAMAGE_BETWEEN_PACKS);
    const long long llTail = TotalLength(v, DAMAGE_TAIL);
    std::printf("%s -> %s: repaired in %.3f s\n", Printable(item.strSource).c_str(), Printable(item.strTarget).c_str(),
                item.dSeconds);
    // Bytes are worked out from the pack count at 2048 bytes a pack, so 3 packs show as 6144
    // bytes.
    std::printf("  packs written:          %lld (%lld bytes)\n", static_cast<long long>(r.stats.llPacksWritten),
                static_cast<long long>(r.stats.llPacksWritten * 2048));
    std::printf("  passed over as damage:  %lld bytes (%lld before the first cell, %lld between packs, %lld at the "
                "end)\n",
                llLead + llBetween + llTail, llLead, llBetween, llTail);
    // Unread bytes are not part of the sum above; they get a line of their own, and only when
    // there are some.
    const long long llUnread = TotalLength(v, DAMAGE_UNREAD);
    if (llUnread > 0)
        std::printf("  never read:             %lld bytes, passed over as well\n", llUnread);
    if (r.stats.llDiscontinuities == 0)
        std::printf("  clock discontinuities:  none\n");
    else
        std::printf("  clock discontinuities:  %lld, re-stamped\n", static_cast<long long>(r.stats.llDiscontinuities));
    if (bSalvage)
        PrintSalvageSummary(r);
    if (bRescue)
        PrintUnreadable(r.vUnreadable);
}

// Everything after the options are read. progress has the figures of
// the run; the caller ends it with the status returned.
static int Repair(const Options &options, MachineProgress &progress, int argc, char **argv)
{

    // From here on, conflicting options are refused first, then one of four forms of the command
    // line (join, disc, one file, output folder) fills vItems, and only then are the settings made
    // and the batch run. A return before batch.Run therefore means that no item has been repaired.
    if (options.bJson && options.bVerbose)
        return UsageError("repair", "--json and --verbose both write to standard output; choose one");
    // Declared before the items, which read the streams and the map these
    // hold.
    TitlePlan plan;
    mapfile::RescueMap map;
    // Locals are destroyed in reverse order, so the items go first, while plan and map still
    // exist.
    std::vector<std::unique_ptr<BatchItem>> vItems;
    // A disc is recognised only in the plain SRC DST form; with -o, --join or another number of
    // operands the first operand is never tested as one.
    const bool bDisc = !options.bJoin && options.strOutDir.empty() && options.vOperands.size() == 2 &&
                       TitlePlan::IsDiscSource(options.vOperands[0]);
    // bDisc is false under --join, so these options are refused there too.
    if ((options.bParts || options.bMenus || options.llPartSize) && !bDisc)
        return UsageError("repair", "--parts, --part-size and --menus go with a DVD-Video folder, image or drive "
                                    "as SRC");
    if (options.bJoin) {
        if (!options.strOutDir.empty() || options.vOperands.size() < 2)
            return UsageError("repair", "--join takes the parts, in order, then the target: PART... DST");
        // The last operand is the target and the rest are parts in the order given: a, b, c joins
        // a and b into c. The check above guarantees at least one part.
        std::vector<std::string> vParts(options.vOperands.begin(), options.vOperands.end() - 1);
        const int nStatus = plan.AddJoin(vParts, options.vOperands.back(), options, vItems);
        if (nStatus != EXIT_OK)
            return nStatus;
    } else if (bDisc) {
        const int nStatus = plan.AddDisc(options.vOperands[0], options.vOperands[1], options, vItems);
        if (nStatus != EXIT_OK)
            return nStatus;
    } else if (options.strOutDir.empty()) {
        if (options.vOperands.size() != 2)
            return UsageError("repair", options.vOperands.size() < 2 ? "give SRC and DST, or -o DIR FILE..."
                                                                     : "give SRC and DST only; for several files "
                                                                       "use -o DIR FILE...");
        vItems.emplace_back(new BatchItem);
        vItems.back()->strSource = options.vOperands[0];
        vItems.back()->strTarget = options.vOperands[1];
    } else {
        if (options.vOperands.empty())
            return UsageError("repair", "give the files to repair into " + Printable(options.strOutDir));
        // The folder is examined before any item is made, so an unusable one ends the command once
        // instead of failing for each file.
        const int nErr = ExamineFolder(options.strOutDir);
        if (nErr != 0) {
            std::fprintf(stderr, "pellicor: cannot write into %s: %s\n", Printable(options.strOutDir).c_str(),
                         ErrorText(nErr).c_str());
            return EXIT_TARGET;
        }
        // Maps each target to the source that claimed it first. Only the base name goes into the
        // folder, so a/x.vob and b/x.vob clash, and so does a file given twice; the whole command
        // is refused rather than letting one result replace the other.
        std::map<std::string, std::string> mSeen;
        for (const std::string &strFile : options.vOperands) {
            const std::string strTarget = JoinPath(options.strOutDir, BaseName(strFile));
            auto it = mSeen.find(strTarget);
            if (it != mSeen.end())
                return UsageError("repair", Printable(it->second) + " and " + Printable(strFile) +
                                                " would both be written to " + Printable(strTarget));
            mSeen[strTarget] = strFile;
            vItems.emplace_back(new BatchItem);
            vItems.back()->strSource = strFile;
            vItems.back()->strTarget = strTarget;
        }
    }
    // This has to wait until vItems is filled, because the clash check is given the items as well
    // as the operands.
    if (!options.strMapPage.empty()) {
        const std::string strClash = MapPageClash(options.strMapPage, options.vOperands, vItems);
        if (!strClash.empty())
            return UsageError("repair", strClash);
    }
    // Set here, after all four forms, so that it reaches every item however it was made.
    if (options.bKeepClock)
        for (auto &pItem : vItems)
            pItem->bKeepClock = true;
    // Any status other than zero ends the command before the batch starts.
    if (const int nStatus = PrepareMapfiles(options, true, map, vItems))
        return nStatus;

    BatchSettings settings;
    settings.engine = EngineSettings(options);
    // A job count of zero or less stands for no choice by the user, and the number of processors
    // is used.
    settings.nJobs = options.nJobs > 0 ? options.nJobs : ProcessorCount();
    long nFileLimit = 0;
    const int nWanted = settings.nJobs;
    settings.nJobs = JobsWithinFileLimit(nWanted, &nFileLimit);
    // The lowered number is reported only when the user asked for one; a default taken from the
    // processor count is lowered silently.
    if (nFileLimit > 0 && options.nJobs > 0)
        std::fprintf(stderr,
                     "pellicor: repairing %d files at once, not %d: the limit of open files is %ld (ulimit -n)\n",
                     settings.nJobs, nWanted, nFileLimit);
    settings.strCommandLine = CommandLineText(argc, argv);
    settings.bForce = options.bForce;
    settings.bKeepPartial = options.bKeepPartial;
    // Lines need a label only when more than one item could have written them.
    settings.bLabelLines = vItems.size() > 1;
    settings.eProgress = ProgressBar::ModeFor(stderr, options.bQuiet);
    // The engine's own lines would tear the bar apart on a shared terminal.
    if (options.bVerbose && settings.eProgress == ProgressBar::MODE_TERMINAL)
        settings.eProgress = ProgressBar::MODE_NONE;

    settings.pProgress = &progress;

    const bool bQuiet = options.bQuiet;
    const bool bRescue = options.bRescue;
    const bool bSalvage = options.bSalvage;
    const bool bJson = options.bJson;
    // With --json the report of each file, as scan --json makes it, with
    // the repair's result, in place of the summary: one read gives both.
    std::vector<std::string> vJson;
    // With JSON, every item handed to this callback adds a report, failed ones included; the
    // summary is for successes only and is dropped by --quiet. vJson is captured by reference, so
    // it must outlive the batch, and it is filled without a lock, so calls must not overlap.
    Batch batch(settings, [bQuiet, bRescue, bSalvage, bJson, &vJson](const BatchItem &item) {
        if (bJson)
            vJson.push_back(FileReportJson(MakeFileReport(item, true), bSalvage));
        else if (item.nStatus == EXIT_OK && !bQuiet)
            PrintSummary(item, bRescue, bSalvage);
    });
    // The order matters: the plan finishes from the status of the batch, and the map page is
    // written with the status the plan returned.
    const int nRunStatus = plan.Finish(batch.Run(vItems), options.bAllowGaps);
    const int nStatus = options.strMapPage.empty() ? nRunStatus : WriteMapPage(options.strMapPage, vItems, nRunStatus);
    // Printed once after all the work, whatever the status, so standard output gets one document
    // with the collected reports; --quiet does not hold it back.
    if (bJson)
        PrintJsonDocument(vJson);
    return nStatus;
}

// Repair is passed as a function for RunCommand to call with the options and the progress object,
// which is why it takes both as parameters and only returns a status.
int RunRepairCommand(int argc, char **argv)
{
    return RunCommand(COMMAND_REPAIR, "repair", RepairHelp, Repair, argc, argv);
}

} // namespace cli
} // namespace pellicor

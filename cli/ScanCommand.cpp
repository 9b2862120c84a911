// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cstdio>

#include "Batch.h"
#include "Commands.h"
#include "Damage.h"
#include "ExitStatus.h"
#include "Help.h"
#include "Json.h"
#include "MapfileOptions.h"
#include "Options.h"
#include "PathText.h"
#include "SalvageReport.h"
#include "TitlePlan.h"

namespace pellicor {
namespace cli {

// The engine can run and still find no cell, in which case llFirstCell is -1. Both conditions must
// hold before the lists and counts of a result are worth telling, and the text and JSON reports
// both rely on this test.
static bool HasFindings(const BatchItem &item)
{
    return item.bEngineRan && item.result.llFirstCell >= 0;
}

// One line of the report and where in the file it is told.
struct ReportLine {
    // Source byte offset, and the only sort key; strText is already complete when the line is
    // stored.
    int64_t llOffset;
    std::string strText;
};

// Callers pass one to three numbers, and the ones pszFormat doesn't use are ignored. Each
// conversion in pszFormat must be %lld, because the arguments travel as long long. snprintf cuts
// the text at 159 characters; the formats used here stay below that even with 20-character
// numbers.
static std::string Line(const char *pszFormat, long long llA, long long llB = 0, long long llC = 0)
{
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, pszFormat, llA, llB, llC);
    return szLine;
}

// Gathers the events of one file into vLines, sorts them by offset and prints them between a
// header and a closing total. Unreadable sectors are listed separately after the sorted lines.
static void PrintText(const BatchItem &item, bool bSalvage)
{
    // A run that failed after finding a cell is still reported, so what was learned before the
    // failure isn't lost. Only a failure without findings prints nothing here.
    if (item.nStatus != EXIT_OK && !HasFindings(item))
        return;
    const RunResult &r = item.result;
    const std::vector<DamageStretch> vDamage = ListDamage(r);
    std::printf("%s: %lld bytes\n", Printable(item.strSource).c_str(), static_cast<long long>(r.llSize));
    std::printf("  first good cell at %lld\n", static_cast<long long>(r.llFirstCell));

    // Damage, salvage and clock jumps in source order; at one offset what
    // salvage did comes first, then what it left out, then a jump (which
    // sits at the pack after the damage that precedes it).
    std::vector<ReportLine> vLines;
    for (const SalvageRecord &s : r.vSalvage)
        vLines.push_back(ReportLine{s.llOffset, Line("  salvage at %lld: ", s.llOffset) + SalvageActionText(s.nKind)});
    // There are three wordings: an unread stretch inside the source, an unread tail where reading
    // failed and the rest was not examined, and damage that was read. Only the last kind gets a
    // suffix telling where it lies.
    for (const DamageStretch &s : vDamage)
        if (s.eWhere == DAMAGE_UNREAD && !IsReadFailureTail(r, s))
            vLines.push_back(ReportLine{
                s.llOffset, Line("  unread at %lld: %lld bytes never read from the medium", s.llOffset, s.llLength)});
        else if (s.eWhere == DAMAGE_UNREAD)
            vLines.push_back(ReportLine{s.llOffset, Line("  not read: reading failed at %lld; the %lld bytes from "
                                                         "there on were not examined",
                                                         s.llOffset, s.llLength)});
        else
            vLines.push_back(
                ReportLine{s.llOffset, Line("  damage at %lld: %lld bytes", s.llOffset, s.llLength) +
                                           (s.eWhere == DAMAGE_BEFORE_FIRST_CELL ? " before the first cell"
                                            : s.eWhere == DAMAGE_TAIL ? " at the end, after the last whole pack"
                                                                      : "")});
    for (const JumpRecord &k : r.vJumps)
        vLines.push_back(ReportLine{
            k.llOffset, Line("  clock discontinuity at %lld: SCR %lld -> %lld", k.llOffset, k.llPrevScr, k.llScr)});
    // The sort must be stable: the order at equal offsets comes only from the order of the three
    // loops above. With salvage, damage and a jump all at 4096, they print in that sequence.
    std::stable_sort(vLines.begin(), vLines.end(),
                     [](const ReportLine &a, const ReportLine &b) { return a.llOffset < b.llOffset; });
    for (const ReportLine &l : vLines)
        std::printf("%s\n", l.strText.c_str());
    for (const PellicorExtSectorRange &u : r.vUnreadable)
        std::printf("  unreadable at %lld: %lld sectors, read as zeros\n", static_cast<long long>(u.llOffset),
                    static_cast<long long>(u.llCount));
    if (vDamage.empty() && r.vJumps.empty() && r.vSalvage.empty())
        std::printf("  no damage, no clock discontinuity\n");
    // The kept size is computed from packs of 2048 bytes, so 10 packs give 20480 bytes. The
    // dropped size comes from the damage list instead of being the file size less the kept bytes.
    const int64_t llDropped = DroppedLength(r, vDamage);
    if (bSalvage)
        std::printf("  a repair with --salvage keeps %lld packs (%lld bytes, %lld of them padding) and drops %lld "
                    "bytes\n",
                    static_cast<long long>(r.stats.llPacksWritten),
                    static_cast<long long>(r.stats.llPacksWritten * 2048),
                    static_cast<long long>(r.salvage.llPaddingBytes), static_cast<long long>(llDropped));
    else
        std::printf("  a repair keeps %lld packs (%lld bytes) and drops %lld bytes\n",
                    static_cast<long long>(r.stats.llPacksWritten),
                    static_cast<long long>(r.stats.llPacksWritten * 2048), static_cast<long long>(llDropped));
}

// Builds one object of the "files" array as text, without a trailing comma or newline, which the
// caller adds. The keys stay the same whatever happened: unknown values become null and empty
// lists stay as []. Only "salvage" depends on an option.
static std::string JsonEntry(const BatchItem &item, bool bSalvage)
{
    const RunResult &r = item.result;
    const bool bFound = HasFindings(item);
    std::string s = "    {\"file\": " + JsonString(Printable(item.strSource, true));
    s += ", \"status\": " + std::to_string(item.nStatus);
    s += ", \"error\": " + (item.nStatus == EXIT_OK ? std::string("null") : JsonString(item.strMessage));
    s += ",\n     \"size\": " + (item.bEngineRan ? JsonNumber(r.llSize) : std::string("null"));
    s += ", \"first_cell\": " + (bFound ? JsonNumber(r.llFirstCell) : std::string("null"));

    // Without a first cell the damage list is left empty, and llDropped is then not used;
    // "bytes_dropped" takes the whole size instead.
    const std::vector<DamageStretch> vDamage = bFound ? ListDamage(r) : std::vector<DamageStretch>();
    const int64_t llDropped = DroppedLength(r, vDamage);
    // A file the engine read without finding a cell would drop every byte.
    s += ", \"packs_kept\": " + (item.bEngineRan ? JsonNumber(r.stats.llPacksWritten) : std::string("null"));
    // Three cases: null when the engine never ran, the listed drops when a cell was found, else
    // the full size. A 4096-byte file without a cell reports 4096.
    s += ", \"bytes_dropped\": " + (!item.bEngineRan ? std::string("null") : JsonNumber(bFound ? llDropped : r.llSize));

    s += ",\n     \"damage\": [";
    // The separator goes before each element except the first, so an empty list needs no special
    // case. The two loops below do the same.
    for (size_t i = 0; i < vDamage.size(); ++i)
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(vDamage[i].llOffset) +
             ", \"length\": " + JsonNumber(vDamage[i].llLength) + ", \"where\": \"" + WhereName(vDamage[i].eWhere) +
             "\"}";
    s += "],\n     \"discontinuities\": [";
    for (size_t i = 0; i < r.vJumps.size(); ++i)
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(r.vJumps[i].llOffset) +
             ", \"prev_scr\": " + JsonNumber(r.vJumps[i].llPrevScr) + ", \"scr\": " + JsonNumber(r.vJumps[i].llScr) +
             "}";
    s += "],\n     \"unreadable\": [";
    for (size_t i = 0; i < r.vUnreadable.size(); ++i)
        s += std::string(i ? ", " : "") + "{\"offset\": " + JsonNumber(r.vUnreadable[i].llOffset) +
             ", \"sectors\": " + JsonNumber(r.vUnreadable[i].llCount) + "}";
    s += "]";
    // The key is absent, not null, when --salvage was not given.
    if (bSalvage)
        s += ",\n     \"salvage\": " + SalvageJson(r);
    return s + "}";
}

// Turns the operands into batch items, runs them and reports each one as the batch hands it back.
// Returns before the batch starts print no JSON, not even an empty document.
int RunScanCommand(int argc, char **argv)
{
    Options options;
    std::string strError;
    if (!ParseOptions(COMMAND_SCAN, argc, argv, options, strError))
        return UsageError("scan", strError);
    if (options.bHelp) {
        std::fputs(ScanHelp().c_str(), stdout);
        return EXIT_OK;
    }
    if (options.vOperands.empty())
        return UsageError("scan", "give the files to scan");

    // A disc is scanned title set by title set; one that cannot be read is
    // told at once, and the files after it are scanned all the same.
    TitlePlan plan;
    // plan and map are declared before vItems and so are destroyed after it; anything in them that
    // an item refers to outlives the item. Keep this order.
    mapfile::RescueMap map;
    std::vector<std::unique_ptr<BatchItem>> vItems;
    int nPlanStatus = EXIT_OK;
    for (const std::string &strFile : options.vOperands) {
        if (TitlePlan::IsDiscSource(strFile)) {
            const int nStatus = plan.AddDisc(strFile, std::string(), options, vItems);
            // Keeps the first failure among the discs; a later success or a different failure
            // doesn't replace it.
            if (nPlanStatus == EXIT_OK)
                nPlanStatus = nStatus;
            continue;
        }
        vItems.emplace_back(new BatchItem);
        vItems.back()->strSource = strFile;
    }
    // Runs once the list is complete, since it works on all items together. A nonzero status ends
    // the command before any file is scanned.
    if (const int nStatus = PrepareMapfiles(options, false, map, vItems))
        return nStatus;
    BatchSettings settings;
    settings.nJobs = 1; // one file after another: the report reads in order
    settings.bRescue = options.bRescue;
    settings.nRetries = options.nRetries;
    settings.dTimeLimit = options.dTimeLimit;
    settings.strCommandLine = CommandLineText(argc, argv);
    settings.bSalvage = options.bSalvage;
    settings.bVerbose = false;
    settings.bForce = false;
    settings.bKeepPartial = false;
    settings.bLabelLines = false;
    // Progress goes to stderr, which keeps the report on stdout usable in a pipe.
    settings.eProgress = ProgressBar::ModeFor(stderr, options.bQuiet);

    // The callback below fills this by reference, so it must outlive the batch. Text is printed
    // item by item, while JSON is held back until the end.
    std::vector<std::string> vJson;
    const bool bJson = options.bJson;
    const bool bSalvage = options.bSalvage;
    Batch batch(settings, [bJson, bSalvage, &vJson](const BatchItem &item) {
        if (bJson)
            vJson.push_back(JsonEntry(item, bSalvage));
        else
            PrintText(item, bSalvage);
    });
    const int nRunStatus = batch.Run(vItems);
    // A disc that failed in planning outranks the result of the run: if one disc can't be read and
    // the other files scan well, the disc's status is what Finish receives.
    const int nStatus = plan.Finish(nPlanStatus != EXIT_OK ? nPlanStatus : nRunStatus, options.bAllowGaps);
    // The document is printed even when nStatus tells a failure, as each entry carries its own
    // status and error. The last entry gets no comma.
    if (bJson) {
        std::printf("{\"schema\": 1, \"files\": [\n");
        for (size_t i = 0; i < vJson.size(); ++i)
            std::printf("%s%s\n", vJson[i].c_str(), i + 1 < vJson.size() ? "," : "");
        std::printf("]}\n");
    }
    return nStatus;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include <cstdio>

#include "CommandRun.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "Options.h"
#include "platform/Terminal.h"
#include "report/DecodeReport.h"
#include "report/FileReport.h"
#include "report/MapOutput.h"
#include "report/ReportJson.h"
#include "report/ReportText.h"
#include "run/Batch.h"
#include "run/EngineSettings.h"
#include "run/MapfileOptions.h"
#include "run/NavigationCheck.h"
#include "run/TitlePlan.h"

namespace pellicor {
namespace cli {

// Everything after the options are read. progress has the figures of
// the run; the caller ends it with the status returned.
static int Scan(const Options &options, MachineProgress &progress, int argc, char **argv)
{
    if (options.vOperands.empty())
        return UsageError(COMMAND_SCAN, "give the files to scan");

    // A disc is scanned title set by title set; one that cannot be read is
    // told at once, and the files after it are scanned all the same.
    TitlePlan plan;
    mapfile::RescueMap map;
    std::vector<std::unique_ptr<BatchItem>> vItems;
    int nPlanStatus = EXIT_OK;
    for (const std::string &strFile : options.vOperands) {
        if (TitlePlan::IsDiscSource(strFile)) {
            const size_t nFirst = vItems.size();
            const int nStatus = plan.AddDisc(strFile, std::string(), options, vItems);
            if (nPlanStatus == EXIT_OK)
                nPlanStatus = nStatus;
            // What a player would meet, told with the streams it lies in.
            const int nNavStatus = CheckDiscNavigation(strFile, options.bRescue, vItems, nFirst);
            if (nPlanStatus == EXIT_OK)
                nPlanStatus = nNavStatus;
            continue;
        }
        vItems.emplace_back(new BatchItem);
        vItems.back()->strSource = strFile;
    }
    if (const int nStatus = PrepareItems(COMMAND_SCAN, options, map, vItems))
        return nStatus;
    BatchSettings settings;
    settings.engine = EngineSettings(options);
    settings.nJobs = 1; // one file after another: the report reads in order
    settings.strCommandLine = CommandLineText(argc, argv);
    settings.bForce = false;
    settings.bKeepPartial = false;
    settings.bLabelLines = false;
    settings.eProgress = ProgressBar::ModeFor(stderr, options.bQuiet);
    settings.pProgress = &progress;

    std::vector<std::string> vJson;
    const bool bJson = options.bJson;
    const bool bSalvage = options.bSalvage;
    // The bar fills the terminal; anywhere else it is plain and of a
    // width that reads well in a file.
    TextStyle style;
    style.bSalvage = bSalvage;
    const bool bTerminal = IsTerminal(stdout);
    style.bAscii = options.bAscii || !bTerminal;
    style.nColumns = bTerminal && TerminalColumns(stdout) > 0 ? TerminalColumns(stdout) : 80;
    const bool bDecode = options.bDecode;
    Batch batch(settings, [bJson, bSalvage, bDecode, &style, &vJson, &vItems](const BatchItem &item) {
        // Decoded once the engine is done with it, before it is told.
        for (auto &p : vItems)
            if (bDecode && p.get() == &item)
                CheckItemDecoding(*p, false);
        const FileReport report = MakeFileReport(item, false);
        if (bJson) {
            vJson.push_back(WithDecodeJson(FileReportJson(report, bSalvage), item.decodedSource, item.decodedTarget));
        } else {
            PrintFileReport(report, style);
            std::fputs(DecodeText(item.decodedSource, "").c_str(), stdout);
        }
    });
    const int nRunStatus = batch.Run(vItems);
    int nStatus = plan.Finish(nPlanStatus != EXIT_OK ? nPlanStatus : nRunStatus, options.bAllowGaps);
    if (!options.strMapPage.empty())
        nStatus = WriteMapPage(options.strMapPage, vItems, nStatus);
    if (bJson)
        PrintJsonDocument(vJson);
    return nStatus;
}

int RunScanCommand(int argc, char **argv)
{
    return RunCommand(COMMAND_SCAN, Scan, argc, argv);
}

} // namespace cli
} // namespace pellicor

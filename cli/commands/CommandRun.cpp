// SPDX-License-Identifier: Zlib
#include "CommandRun.h"

#include <cstdio>

#include "Commands.h"
#include "ExitStatus.h"
#include "report/MapOutput.h"
#include "run/MapfileOptions.h"

namespace pellicor {
namespace cli {

int RunCommand(Command eCommand, CommandBody pfnBody, int argc, char **argv)
{
    Options options;
    std::string strError;
    if (!ParseOptions(eCommand, argc, argv, options, strError))
        return UsageError(eCommand, strError);
    if (options.bHelp) {
        std::fputs(CommandRow(eCommand).pfnHelp().c_str(), stdout);
        return EXIT_OK;
    }
    // A program reading the progress waits for its end: every status
    // after this point is told there, refusals before the run included.
    MachineProgress progress(options.nProgressFd);
    const int nStatus = pfnBody(options, progress, argc, argv);
    progress.End(nStatus);
    return nStatus;
}

int PrepareItems(Command eCommand, const Options &options, mapfile::RescueMap &map,
                 std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    if (!options.strMapPage.empty()) {
        const std::string strClash = MapPageClash(options.strMapPage, options.vOperands, vItems);
        if (!strClash.empty())
            return UsageError(eCommand, strClash);
    }
    return PrepareMapfiles(options, eCommand == COMMAND_REPAIR, map, vItems);
}

} // namespace cli
} // namespace pellicor

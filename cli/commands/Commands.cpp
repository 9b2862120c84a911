// SPDX-License-Identifier: Zlib
#include "Commands.h"

#include <cstdio>

#include "ExitStatus.h"
#include "Help.h"

namespace pellicor {
namespace cli {

// In the order the usage messages name them.
static const CommandEntry kCommands[] = {
    {"repair", COMMAND_REPAIR, RunRepairCommand, RepairHelp, true},
    {"scan", COMMAND_SCAN, RunScanCommand, ScanHelp, true},
    {"list", COMMAND_LIST, RunListCommand, ListHelp, false},
};

// The match is exact and case-sensitive: "scan" finds its row, "sca" or "Scan" gives nullptr. The
// pointer leads into the static table, so it stays valid and is never freed.
const CommandEntry *FindCommand(const std::string &strName)
{
    for (const CommandEntry &command : kCommands)
        if (strName == command.pszName)
            return &command;
    return nullptr;
}

const CommandEntry &CommandRow(Command eCommand)
{
    for (const CommandEntry &command : kCommands)
        if (command.eCommand == eCommand)
            return command;
    // Reached only by a value that has no row. A reference has to name something, so the first row
    // stands in.
    return kCommands[0];
}

std::string CommandNames()
{
    const size_t n = sizeof kCommands / sizeof kCommands[0];
    std::string s;
    // The separator goes before each name but the first. With three rows i = 1 puts ", " and i =
    // 2, the last, " or "; with two rows it would be " or " alone.
    for (size_t i = 0; i < n; ++i)
        s += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + kCommands[i].pszName;
    return s;
}

// "pellicor: ERROR" or "pellicor COMMAND: ERROR", then where to read more.
static int Usage(const std::string &strWho, const std::string &strError)
{
    std::fprintf(stderr, "%s: %s\n", strWho.c_str(), strError.c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", strWho.c_str());
    return EXIT_USAGE;
}

int UsageError(const std::string &strError)
{
    return Usage("pellicor", strError);
}

int UsageError(Command eCommand, const std::string &strError)
{
    return Usage(std::string("pellicor ") + CommandRow(eCommand).pszName, strError);
}

} // namespace cli
} // namespace pellicor

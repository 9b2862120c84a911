/* SPDX-License-Identifier: Zlib */
// The commands of pellicor in one table, which the dispatch, the usage
// messages and the reading of each command's options all go by: a
// command's name, what runs it, its help text, and whether a stop request
// has to reach it.
#ifndef PELLICOR_CLI_COMMANDS_H
#define PELLICOR_CLI_COMMANDS_H

#include <string>

#include "Options.h"

namespace pellicor {
namespace cli {

struct CommandEntry {
    const char *pszName;
    Command eCommand; // the options it takes
    // Takes the command's own argv (argv[0] is its name) and returns the
    // exit status.
    int (*pfnRun)(int argc, char **argv);
    std::string (*pfnHelp)(); // its --help
    // It runs the engine, whose runs a stop request (SIGINT, SIGTERM,
    // SIGHUP) must end cleanly: the handlers go in before it starts.
    bool bStoppable;
};

// The row of the command named strName, or NULL.
const CommandEntry *FindCommand(const std::string &strName);
// The row of eCommand.
const CommandEntry &CommandRow(Command eCommand);
// "repair, scan or list": every command, as the usage messages name them.
std::string CommandNames();

int RunRepairCommand(int argc, char **argv);
int RunScanCommand(int argc, char **argv);
int RunListCommand(int argc, char **argv);

// The two lines that follow a usage error, on stderr; return EXIT_USAGE.
// Of the command line as a whole, and of one command.
int UsageError(const std::string &strError);
int UsageError(Command eCommand, const std::string &strError);

} // namespace cli
} // namespace pellicor

#endif

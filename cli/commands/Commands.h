/* SPDX-License-Identifier: Zlib */
// The subcommands; each takes its own argv (argv[0] is the command's name)
// and returns the exit status.
#ifndef PELLICOR_CLI_COMMANDS_H
#define PELLICOR_CLI_COMMANDS_H

#include <string>

namespace pellicor {
namespace cli {

int RunRepairCommand(int argc, char **argv);
int RunScanCommand(int argc, char **argv);
int RunListCommand(int argc, char **argv);
// The two lines that follow a usage error, on stderr; returns EXIT_USAGE.
int UsageError(const char *pszCommand, const std::string &strError);

} // namespace cli
} // namespace pellicor

#endif

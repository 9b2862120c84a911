/* SPDX-License-Identifier: Zlib */
// The help texts of the command and its subcommands.
#ifndef PELLICOR_CLI_HELP_H
#define PELLICOR_CLI_HELP_H

#include <string>

namespace pellicor {
namespace cli {

std::string MainHelp();
std::string RepairHelp();
std::string ScanHelp();
std::string ListHelp();

} // namespace cli
} // namespace pellicor

#endif

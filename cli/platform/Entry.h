/* SPDX-License-Identifier: Zlib */
// The command's entry: the OS's main function (main, or wmain on Windows)
// hands it the arguments in UTF-8.
#ifndef PELLICOR_CLI_PLATFORM_ENTRY_H
#define PELLICOR_CLI_PLATFORM_ENTRY_H

namespace pellicor {
namespace cli {

int RunPellicor(int argc, char **argv);

} // namespace cli
} // namespace pellicor

#endif

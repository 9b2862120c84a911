/* SPDX-License-Identifier: Zlib */
// What repair and scan share around their work: the options read, --help
// answered, and the progress for programs ended with the exit status.
#ifndef PELLICOR_CLI_COMMANDRUN_H
#define PELLICOR_CLI_COMMANDRUN_H

#include <string>

#include "Options.h"
#include "run/MachineProgress.h"

namespace pellicor {
namespace cli {

// The command's work once its options are read; progress has the figures
// of the run.
typedef int (*CommandBody)(const Options &options, MachineProgress &progress, int argc, char **argv);

int RunCommand(Command eCommand, const char *pszName, std::string (*pfnHelp)(), CommandBody pfnBody, int argc,
               char **argv);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// What the commands share around their work: the options read, --help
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

// The name and the help text are eCommand's in the table (Commands.h).
int RunCommand(Command eCommand, CommandBody pfnBody, int argc, char **argv);

} // namespace cli
} // namespace pellicor

#endif

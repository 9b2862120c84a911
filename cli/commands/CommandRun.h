/* SPDX-License-Identifier: Zlib */
// What the commands share around their work: the options read, --help
// answered, and the progress for programs ended with the exit status.
#ifndef PELLICOR_CLI_COMMANDRUN_H
#define PELLICOR_CLI_COMMANDRUN_H

#include <memory>
#include <string>
#include <vector>

#include "Options.h"
#include "RescueMap.h"
#include "run/Batch.h"
#include "run/MachineProgress.h"

namespace pellicor {
namespace cli {

// The command's work once its options are read; progress has the figures
// of the run.
typedef int (*CommandBody)(const Options &options, MachineProgress &progress, int argc, char **argv);

// The name and the help text are eCommand's in the table (Commands.h).
int RunCommand(Command eCommand, CommandBody pfnBody, int argc, char **argv);

// Once the items are planned, before the run: refuses a damage map page
// that would take the place of a file the command reads or writes, and
// hands the items the mapfiles of the options (--mapfile into map, which
// must outlive them). EXIT_OK, or the status told.
int PrepareItems(Command eCommand, const Options &options, mapfile::RescueMap &map,
                 std::vector<std::unique_ptr<BatchItem>> &vItems);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// Facts of the system the command runs on.
#ifndef PELLICOR_CLI_PLATFORM_SYSTEM_H
#define PELLICOR_CLI_PLATFORM_SYSTEM_H

namespace pellicor {
namespace cli {

// Processors online; less than 1 when it cannot be told.
int ProcessorCount();
// How many repairs may run at once within the process's limit of open
// files (each holds its source and its target open while it runs): nJobs,
// or fewer when the limit allows fewer (never less than 1). The limit goes
// to *pnLimit when it capped, else 0.
int JobsWithinFileLimit(int nJobs, long *pnLimit);
// Lines the help texts add on this system (what it cannot do yet), each
// ending in a newline, then an empty line; empty where there is nothing.
const char *SystemHelpNote();

} // namespace cli
} // namespace pellicor

#endif

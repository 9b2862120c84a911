// How many repairs may run at once within the process's limit of open
// files: each holds its source and its target open while it runs.
#ifndef PELLICOR_CLI_FILELIMIT_H
#define PELLICOR_CLI_FILELIMIT_H

namespace pellicor {
namespace cli {

// nJobs, or fewer when the limit allows fewer (never less than 1); the
// limit itself goes to *pnLimit when it capped, else 0.
int JobsWithinFileLimit(int nJobs, long *pnLimit);

} // namespace cli
} // namespace pellicor

#endif

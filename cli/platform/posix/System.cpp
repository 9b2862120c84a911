// SPDX-License-Identifier: Zlib
#include "platform/System.h"

#include <sys/resource.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

int ProcessorCount()
{
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

// Standard streams, the wake-up pipe and what the C run-time may open.
static const long kReservedFiles = 16;
// A running repair's source and target.
static const long kFilesPerJob = 2;

int JobsWithinFileLimit(int nJobs, long *pnLimit)
{
    *pnLimit = 0;
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return nJobs;
    const long nLimit = long(rl.rlim_cur);
    long nCap = (nLimit - kReservedFiles) / kFilesPerJob;
    if (nCap < 1)
        nCap = 1;
    if (nJobs <= nCap)
        return nJobs;
    *pnLimit = nLimit;
    return int(nCap);
}

const char *SystemHelpNote()
{
    return "";
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "platform/System.h"

#include <windows.h>

namespace pellicor {
namespace cli {

int ProcessorCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return int(info.dwNumberOfProcessors);
}

// Win32 handles have no per-process limit a batch could reach.
int JobsWithinFileLimit(int nJobs, long *pnLimit)
{
    *pnLimit = 0;
    return nJobs;
}

const char *SystemHelpNote()
{
    return "On Windows a drive is given as D: or \\\\.\\D:, and read only.\n"
           "Ctrl-Break ends a run as SIGTERM does, closing the console as SIGHUP does.\n"
           "\n";
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
// pellicor: the command-line host of the repair engine. The exit statuses
// are listed in ExitStatus.h and in every help text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ExitStatus.h"
#include "commands/Commands.h"
#include "commands/Help.h"
#include "pellicor.h"
#include "platform/Descriptor.h"
#include "platform/Entry.h"
#include "platform/Signals.h"

namespace pellicor {
namespace cli {

// What went to standard output may have been lost in its buffer (a full
// disk, /dev/full): a report that did not arrive is a failure, told on
// stderr, unless its reader went away. An earlier failure keeps its own
// status.
static int CloseStdout(int nStatus)
{
    const int nFd = fileno(stdout);
    errno = 0;
    const bool bLost = std::ferror(stdout) != 0;
    const int nErr = errno;
    errno = 0;
    // Asked before the close, which would leave nothing to ask.
    const bool bReaderGone = IsReaderGone(nFd, nErr);
    if (std::fclose(stdout) == 0 && !bLost)
        return nStatus;
    const int nCloseErr = errno ? errno : nErr;
    // A reader that has read all it wanted (pellicor scan | head) is no
    // failure of the command: it ends as any shell tool does then, and the
    // work it did stays done.
    if (bReaderGone || IsReaderGone(nFd, nCloseErr)) {
        EndAsByClosedPipe();
        return nStatus;
    }
    std::fprintf(stderr, "pellicor: write error on standard output%s%s\n", nCloseErr ? ": " : "",
                 nCloseErr ? std::strerror(nCloseErr) : "");
    return nStatus == EXIT_OK ? EXIT_STDOUT : nStatus;
}

// The command named first, from the table; --help and --version are the
// only options of their own.
static int Dispatch(int argc, char **argv)
{
    if (argc < 2)
        return UsageError("no command given (" + CommandNames() + ")");
    const std::string strCommand = argv[1];
    if (strCommand == "--help" || strCommand == "-h") {
        std::fputs(MainHelp().c_str(), stdout);
        return EXIT_OK;
    }
    if (strCommand == "--version") {
        std::printf("pellicor %d.%d.%d\n", PELLICOR_VERSION_MAJOR, PELLICOR_VERSION_MINOR, PELLICOR_VERSION_PATCH);
        return EXIT_OK;
    }
    const CommandEntry *pCommand = FindCommand(strCommand);
    if (!pCommand) {
        if (strCommand.compare(0, 1, "-") == 0)
            return UsageError("unknown option '" + strCommand + "'");
        return UsageError("unknown command '" + strCommand + "' (" + CommandNames() + ")");
    }
    std::string strWhy;
    if (pCommand->bStoppable && !InstallSignalHandlers(strWhy)) {
        std::fprintf(stderr, "pellicor: cannot set up signal handling: %s\n", strWhy.c_str());
        return EXIT_ENGINE;
    }
    return pCommand->pfnRun(argc - 1, argv + 1);
}

int RunPellicor(int argc, char **argv)
{
    return CloseStdout(Dispatch(argc, argv));
}

} // namespace cli
} // namespace pellicor

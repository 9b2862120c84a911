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
#include "platform/Entry.h"
#include "platform/Signals.h"

namespace pellicor {
namespace cli {

int UsageError(const char *pszCommand, const std::string &strError)
{
    std::fprintf(stderr, "pellicor%s%s: %s\n", pszCommand ? " " : "", pszCommand ? pszCommand : "", strError.c_str());
    std::fprintf(stderr, "Try 'pellicor%s%s --help' for more information.\n", pszCommand ? " " : "",
                 pszCommand ? pszCommand : "");
    return EXIT_USAGE;
}

// What went to standard output may have been lost in its buffer (a full
// disk, /dev/full): a report that did not arrive is a failure, told on
// stderr. An earlier failure keeps its own status.
static int CloseStdout(int nStatus)
{
    errno = 0;
    const bool bLost = std::ferror(stdout) != 0;
    const int nErr = errno;
    errno = 0;
    if (std::fclose(stdout) == 0 && !bLost)
        return nStatus;
    const int nCloseErr = errno ? errno : nErr;
    std::fprintf(stderr, "pellicor: write error on standard output%s%s\n", nCloseErr ? ": " : "",
                 nCloseErr ? std::strerror(nCloseErr) : "");
    return nStatus == EXIT_OK ? EXIT_STDOUT : nStatus;
}

static int RunCommand(int argc, char **argv)
{
    if (argc < 2)
        return UsageError(nullptr, "no command given (repair or scan)");
    const std::string strCommand = argv[1];
    if (strCommand == "--help" || strCommand == "-h") {
        std::fputs(MainHelp().c_str(), stdout);
        return EXIT_OK;
    }
    if (strCommand == "--version") {
        std::printf("pellicor %d.%d.%d\n", PELLICOR_VERSION_MAJOR, PELLICOR_VERSION_MINOR, PELLICOR_VERSION_PATCH);
        return EXIT_OK;
    }
    if (strCommand != "repair" && strCommand != "scan" && strCommand != "list") {
        if (strCommand.compare(0, 1, "-") == 0)
            return UsageError(nullptr, "unknown option '" + strCommand + "'");
        return UsageError(nullptr, "unknown command '" + strCommand + "' (repair or scan)");
    }
    if (strCommand == "list")
        return RunListCommand(argc - 1, argv + 1);
    std::string strWhy;
    if (!InstallSignalHandlers(strWhy)) {
        std::fprintf(stderr, "pellicor: cannot set up signal handling: %s\n", strWhy.c_str());
        return EXIT_ENGINE;
    }
    return strCommand == "repair" ? RunRepairCommand(argc - 1, argv + 1) : RunScanCommand(argc - 1, argv + 1);
}

int RunPellicor(int argc, char **argv)
{
    return CloseStdout(RunCommand(argc, argv));
}

} // namespace cli
} // namespace pellicor

// pellicor: the command-line host of the repair engine. The exit statuses
// are listed in ExitStatus.h and in every help text.
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "ExitStatus.h"
#include "Help.h"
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

int RunPellicor(int argc, char **argv)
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
    if (strCommand != "repair" && strCommand != "scan") {
        if (strCommand.compare(0, 1, "-") == 0)
            return UsageError(nullptr, "unknown option '" + strCommand + "'");
        return UsageError(nullptr, "unknown command '" + strCommand + "' (repair or scan)");
    }
    std::string strWhy;
    if (!InstallSignalHandlers(strWhy)) {
        std::fprintf(stderr, "pellicor: cannot set up signal handling: %s\n", strWhy.c_str());
        return EXIT_ENGINE;
    }
    return strCommand == "repair" ? RunRepairCommand(argc - 1, argv + 1) : RunScanCommand(argc - 1, argv + 1);
}

} // namespace cli
} // namespace pellicor

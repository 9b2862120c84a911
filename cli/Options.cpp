/*
 * Turns the argument list of a repair or scan command into an Options value by way of getopt_long.
 * The command picks one of two tables of long options and the string of short letters that goes
 * with it, and one switch serves both. Parsing sets getopt's global variables and may reorder
 * argv, so two calls must not overlap. It stops at the first bad option with a message in
 * strError, and what was read before that stays in options.
 */
#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <getopt.h>

namespace pellicor {
namespace cli {

// Options without a short letter start at 256, above any character code, so their values cannot
// collide with a letter, ':' or '?' in the switch.
enum { OPT_KEEP_PARTIAL = 256, OPT_RESCUE, OPT_JSON, OPT_SALVAGE };

static const struct option kRepairOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"force", no_argument, nullptr, 'f'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"keep-partial", no_argument, nullptr, OPT_KEEP_PARTIAL},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {"salvage", no_argument, nullptr, OPT_SALVAGE},
    {nullptr, 0, nullptr, 0},
};

static const struct option kScanOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, OPT_JSON},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {"salvage", no_argument, nullptr, OPT_SALVAGE},
    {nullptr, 0, nullptr, 0},
};

static bool ParseJobs(const char *psz, int &nJobs)
{
    char *pEnd = nullptr;
    errno = 0;
    // "8x" leaves pEnd on the x and an empty text leaves it at psz, so both are refused; nJobs is
    // written only once the number has passed.
    long n = std::strtol(psz, &pEnd, 10);
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || n < 1 || n > 1024)
        return false;
    nJobs = int(n);
    return true;
}

bool ParseOptions(Command eCommand, int argc, char **argv, Options &options, std::string &strError)
{
    const bool bRepair = eCommand == COMMAND_REPAIR;
    const struct option *pLong = bRepair ? kRepairOptions : kScanOptions;
    // The leading ':' makes a missing argument tell itself apart from an
    // unknown option.
    const char *pszShort = bRepair ? ":hqvfo:j:" : ":hq";
    optind = 0; // glibc: start afresh, with GNU argument permutation
    opterr = 0;
    for (;;) {
        // optind is still 0 on the first pass, when scanning begins at argv[1], so 0 counts as 1.
        const int nPrev = optind ? optind : 1;
        const int c = getopt_long(argc, argv, pszShort, pLong, nullptr);
        if (c == -1)
            break;
        const std::string strArg = nPrev < argc ? argv[nPrev] : "";
        switch (c) {
        case 'h': options.bHelp = true; break;
        case 'q': options.bQuiet = true; break;
        case 'v': options.bVerbose = true; break;
        case 'f': options.bForce = true; break;
        case 'o': options.strOutDir = optarg; break;
        case 'j':
            if (!ParseJobs(optarg, options.nJobs)) {
                strError = std::string("invalid number of jobs '") + optarg + "' (a whole number from 1 to 1024)";
                return false;
            }
            break;
        case OPT_KEEP_PARTIAL: options.bKeepPartial = true; break;
        case OPT_RESCUE: options.bRescue = true; break;
        case OPT_JSON: options.bJson = true; break;
        case OPT_SALVAGE: options.bSalvage = true; break;
        case ':':
            strError = optopt ? std::string("option '-") + char(optopt) + "' needs a value"
                              : "option '" + strArg + "' needs a value";
            return false;
        default:
            // For an unknown short letter optopt holds the letter itself, so in a cluster such as
            // -qx only -x is named.
            if (optopt && strArg.compare(0, 2, "--") != 0)
                strError = std::string("unknown option '-") + char(optopt) + "'";
            else
                strError = "unknown option '" + strArg.substr(0, strArg.find('=')) + "'";
            return false;
        }
    }
    // The permutation has moved the operands behind the options, in their own order, so everything
    // from optind on is one.
    for (int i = optind; i < argc; ++i)
        options.vOperands.push_back(argv[i]);
    return true;
}

} // namespace cli
} // namespace pellicor

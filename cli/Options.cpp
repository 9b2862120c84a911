#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <getopt.h>

namespace pellicor {
namespace cli {

enum { OPT_KEEP_PARTIAL = 256, OPT_RESCUE, OPT_JSON };

static const struct option kRepairOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"force", no_argument, nullptr, 'f'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"keep-partial", no_argument, nullptr, OPT_KEEP_PARTIAL},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {nullptr, 0, nullptr, 0},
};

static const struct option kScanOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, OPT_JSON},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {nullptr, 0, nullptr, 0},
};

static bool ParseJobs(const char *psz, int &nJobs)
{
    char *pEnd = nullptr;
    errno = 0;
    long n = std::strtol(psz, &pEnd, 10);
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || n < 1 || n > 1024)
        return false;
    nJobs = int(n);
    return true;
}

// Whether the option that getopt_long answers as nVal takes a value.
static bool TakesValue(const struct option *pLong, int nVal)
{
    for (; pLong->name; ++pLong)
        if (pLong->val == nVal)
            return pLong->has_arg == required_argument;
    return false;
}

// The message for an option getopt_long does not take; strArg is the
// argument it was looking at.
static std::string UnknownOption(const std::string &strArg)
{
    if (optopt && strArg.compare(0, 2, "--") != 0)
        return std::string("unknown option '-") + char(optopt) + "'";
    return "unknown option '" + strArg.substr(0, strArg.find('=')) + "'";
}

bool ParseOptions(Command eCommand, int argc, char **argv, Options &options, std::string &strError)
{
    const bool bRepair = eCommand == COMMAND_REPAIR;
    const struct option *pLong = bRepair ? kRepairOptions : kScanOptions;
    // The leading ':' makes a missing argument tell itself apart from an
    // unknown option.
    const char *pszShort = bRepair ? ":hqvfo:j:" : ":hq";
    optind = 0; // start afresh (glibc and MinGW alike), with GNU argument permutation
    opterr = 0;
    for (;;) {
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
        case ':':
            // BSD's getopt_long (MinGW's) answers ':' as well for a value
            // given to an option that takes none, which glibc's answers
            // '?': both builds tell it as glibc's does.
            strError = optopt != 0 && !TakesValue(pLong, optopt) ? UnknownOption(strArg)
                       : optopt ? std::string("option '-") + char(optopt) + "' needs a value"
                                : "option '" + strArg + "' needs a value";
            return false;
        default: strError = UnknownOption(strArg); return false;
        }
    }
    for (int i = optind; i < argc; ++i)
        options.vOperands.push_back(argv[i]);
    return true;
}

} // namespace cli
} // namespace pellicor

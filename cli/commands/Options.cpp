// SPDX-License-Identifier: Zlib
#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <getopt.h>
#include <string>

#include "platform/Descriptor.h"

namespace pellicor {
namespace cli {

// The numbers start above every character code, so what getopt_long returns for a long-only option
// cannot be taken for a short option's letter such as 'h', nor for its ':' and '?' answers.
enum {
    OPT_KEEP_PARTIAL = 256,
    OPT_RESCUE,
    OPT_JSON,
    OPT_PARTS,
    OPT_PART_SIZE,
    OPT_MENUS,
    OPT_JOIN,
    OPT_KEEP_CLOCK,
    OPT_ALLOW_GAPS,
    OPT_SALVAGE,
    OPT_MAP_PAGE,
    OPT_ASCII,
    OPT_PROGRESS,
    OPT_MAPFILE,
    OPT_MAPFILE_OUT,
    OPT_RETRIES,
    OPT_TIME_LIMIT,
    OPT_DVD,
    OPT_TITLES,
    OPT_TITLE,
    OPT_ANGLE,
    OPT_DECODE
};

// An option missing from a command's table is unknown to that command, so a new option needs a row
// here as well as a case in ParseOptions. Rows with a letter must agree with the short option
// string there: 'o' and 'j' take a value in both. The null row at the end stops getopt_long,
// IsLongOption and TakesValue.
static const struct option kRepairOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"force", no_argument, nullptr, 'f'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"keep-partial", no_argument, nullptr, OPT_KEEP_PARTIAL},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {"parts", no_argument, nullptr, OPT_PARTS},
    {"part-size", required_argument, nullptr, OPT_PART_SIZE},
    {"menus", no_argument, nullptr, OPT_MENUS},
    {"dvd", no_argument, nullptr, OPT_DVD},
    {"join", no_argument, nullptr, OPT_JOIN},
    {"keep-clock", no_argument, nullptr, OPT_KEEP_CLOCK},
    {"allow-gaps", no_argument, nullptr, OPT_ALLOW_GAPS},
    {"salvage", no_argument, nullptr, OPT_SALVAGE},
    {"report", required_argument, nullptr, OPT_MAP_PAGE},
    {"json", no_argument, nullptr, OPT_JSON},
    {"progress", required_argument, nullptr, OPT_PROGRESS},
    {"mapfile", required_argument, nullptr, OPT_MAPFILE},
    {"mapfile-out", required_argument, nullptr, OPT_MAPFILE_OUT},
    {"retries", required_argument, nullptr, OPT_RETRIES},
    {"time-limit", required_argument, nullptr, OPT_TIME_LIMIT},
    {"titles", no_argument, nullptr, OPT_TITLES},
    {"title", required_argument, nullptr, OPT_TITLE},
    {"angle", required_argument, nullptr, OPT_ANGLE},
    {"decode", no_argument, nullptr, OPT_DECODE},
    {nullptr, 0, nullptr, 0},
};

// --html answers with the same value as repair's --report, OPT_MAP_PAGE, so one case in
// ParseOptions serves both and only the error text tells them apart.
static const struct option kScanOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, OPT_JSON},
    {"rescue", no_argument, nullptr, OPT_RESCUE},
    {"menus", no_argument, nullptr, OPT_MENUS},
    {"allow-gaps", no_argument, nullptr, OPT_ALLOW_GAPS},
    {"salvage", no_argument, nullptr, OPT_SALVAGE},
    {"html", required_argument, nullptr, OPT_MAP_PAGE},
    {"ascii", no_argument, nullptr, OPT_ASCII},
    {"progress", required_argument, nullptr, OPT_PROGRESS},
    {"mapfile", required_argument, nullptr, OPT_MAPFILE},
    {"mapfile-out", required_argument, nullptr, OPT_MAPFILE_OUT},
    {"retries", required_argument, nullptr, OPT_RETRIES},
    {"time-limit", required_argument, nullptr, OPT_TIME_LIMIT},
    {"decode", no_argument, nullptr, OPT_DECODE},
    {nullptr, 0, nullptr, 0},
};

// With no other row, a long option of repair or scan is refused here by way of OptionError.
static const struct option kListOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Whole packs, at least one, at most the largest part.
static bool ParsePartSize(const char *psz, long long &llSize)
{
    char *pEnd = nullptr;
    // strtoll tells an overflow through errno and leaves it alone on success, so an old error has
    // to be cleared first.
    errno = 0;
    const long long ll = std::strtoll(psz, &pEnd, 10);
    // pEnd == psz means no digits were found, and a character left at pEnd means trailing text, as
    // in "4096k". 4096 passes as two packs of 2048 bytes; 3000 fails, since 3000 % 2048 is 952.
    // The upper bound 1 << 30 is 1073741824, the figure in the error message.
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || ll < 2048 || ll > (1LL << 30) || ll % 2048 != 0)
        return false;
    // Written only once the checks have passed, so a refused value leaves the caller's setting as
    // it was. The other parsers here keep the same rule.
    llSize = ll;
    return true;
}

// A whole decimal number from nMin to nMax and nothing else.
static bool ParseWholeNumber(const char *psz, long nMin, long nMax, int &nValue)
{
    char *pEnd = nullptr;
    errno = 0;
    const long n = std::strtol(psz, &pEnd, 10);
    if (errno != 0 || pEnd == psz || *pEnd != '\0' || n < nMin || n > nMax)
        return false;
    // The callers' nMax is at most INT_MAX and nMin at least 0, so the cast loses nothing where
    // long is wider than int. A new caller has to stay within int too.
    nValue = int(n);
    return true;
}

// A positive duration: seconds, or a number with s, m, h or d after it.
static bool ParseDuration(const char *psz, double &dSeconds)
{
    char *pEnd = nullptr;
    errno = 0;
    const double d = std::strtod(psz, &pEnd);
    // Written as !(d > 0) and not d <= 0 so that "nan", which strtod accepts and which fails every
    // comparison, is refused as well.
    if (errno != 0 || pEnd == psz || !(d > 0))
        return false;
    const std::string strUnit = pEnd;
    // The whole rest of the text has to be the unit, in lower case: "2h" gives 2 * 3600 = 7200
    // seconds, while "2hours" or "2H" gives 0, which stands for an unknown unit.
    const double dUnit = strUnit.empty() || strUnit == "s" ? 1
                         : strUnit == "m"                  ? 60
                         : strUnit == "h"                  ? 3600
                         : strUnit == "d"                  ? 86400
                                                           : 0;
    // The ceiling is 365 days, 31536000 seconds. It also stops "inf", which strtod reads without
    // an error and which passes the test for a positive number.
    if (dUnit == 0 || d * dUnit > 365 * 86400.0)
        return false;
    dSeconds = d * dUnit;
    return true;
}

// True when strName ("--force") is one of the command's long options.
static bool IsLongOption(const struct option *pLong, const std::string &strName)
{
    // Only the full name matches, dashes included; an abbreviation that getopt_long itself would
    // accept does not.
    for (; pLong->name; ++pLong)
        if (strName == std::string("--") + pLong->name)
            return true;
    return false;
}

// A descriptor number the caller has opened for writing.
static bool ParseProgressFd(const char *psz, int &nFd)
{
    int n = 0;
    // The descriptor is looked at only once the text has proved to be a number. The lower bound of
    // 0 keeps out -1, the default that stands for no --progress.
    if (!ParseWholeNumber(psz, 0, INT_MAX, n) || !IsWritableDescriptor(n))
        return false;
    nFd = n;
    return true;
}

// Whether the option that getopt_long answers as nVal takes a value.
static bool TakesValue(const struct option *pLong, int nVal)
{
    for (; pLong->name; ++pLong)
        if (pLong->val == nVal)
            return pLong->has_arg == required_argument;
    // A value without a row counts as taking none.
    return false;
}

// What is wrong with the option getopt_long has just refused (c is ':' or
// '?'), named as it was typed: the argument getopt has just passed,
// wherever its permutation of the operands put it. BSD's getopt_long
// (MinGW's) answers ':' as well for a value given to an option that takes
// none, where glibc's answers '?': both builds tell it alike.
static std::string OptionError(int c, const struct option *pLong, int argc, char **argv)
{
    // getopt_long moves optind past the argument it has dealt with, hence the - 1. The bounds keep
    // the index within argv; outside them the text is empty.
    const std::string strTyped = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    const bool bLong = strTyped.compare(0, 2, "--") == 0;
    // Cuts a value off the name: "--force=1" gives "--force". Without an '=' find returns npos and
    // substr keeps the whole text.
    const std::string strName = bLong ? strTyped.substr(0, strTyped.find('=')) : std::string();
    // A name shorter than what was typed means that an '=' was there. "--force=1" is therefore
    // told as taking no value, whichever answer getopt gave. With ':' the option's own row is
    // asked as well, so that one which does take a value falls through to the message below.
    if (bLong && strName.size() < strTyped.size() && IsLongOption(pLong, strName) &&
        (c == '?' || !TakesValue(pLong, optopt)))
        return "option '" + strName + "' takes no value";
    if (c == ':')
        return bLong ? "option '" + strName + "' needs a value"
                     : std::string("option '-") + char(optopt) + "' needs a value";
    // For a short option optopt holds the refused letter, which names it more closely than the
    // whole argument would.
    if (!bLong && optopt)
        return std::string("unknown option '-") + char(optopt) + "'";
    return "unknown option '" + (bLong ? strName : strTyped) + "'";
}

bool ParseOptions(Command eCommand, int argc, char **argv, Options &options, std::string &strError)
{
    const bool bRepair = eCommand == COMMAND_REPAIR;
    // The table and the short string below are chosen by the same tests, and have to stay in step;
    // a command that is neither repair nor scan gets the list's.
    const struct option *pLong = bRepair ? kRepairOptions : eCommand == COMMAND_SCAN ? kScanOptions : kListOptions;
    // The leading ':' makes a missing argument tell itself apart from an
    // unknown option.
    const char *pszShort = bRepair ? ":hqvfo:j:" : eCommand == COMMAND_SCAN ? ":hq" : ":h";
    optind = 0; // start afresh (glibc and MinGW alike), with GNU argument permutation
    // Silences getopt's own messages: OptionError words them instead, and the caller gets them in
    // strError.
    opterr = 0;
    for (;;) {
        // Operands are moved behind the options as the loop goes on, so that once -1 comes back
        // they stand in their given order from optind to the end. The operand loop below relies on
        // that.
        const int c = getopt_long(argc, argv, pszShort, pLong, nullptr);
        if (c == -1)
            break;
        switch (c) {
        // Only notes the request and reads on, so a malformed option later on the line still makes
        // the parse fail.
        case 'h': options.bHelp = true; break;
        case 'q': options.bQuiet = true; break;
        case 'v': options.bVerbose = true; break;
        case 'f': options.bForce = true; break;
        case 'o':
            // getopt takes an empty value as a value, as in --output-dir= with nothing after it.
            // An empty strOutDir means to RepairCommand.cpp that no -o was given, so letting it
            // through would change what the operands mean.
            if (*optarg == '\0') {
                strError = "option '-o' needs a folder name";
                return false;
            }
            options.strOutDir = optarg;
            break;
        case 'j':
            // A 0 cannot be typed: in nJobs it stands for the default, one per processor. An
            // option given twice keeps the last value, here as in the other cases.
            if (!ParseWholeNumber(optarg, 1, 1024, options.nJobs)) {
                strError = std::string("invalid number of jobs '") + optarg + "' (a whole number from 1 to 1024)";
                return false;
            }
            break;
        case OPT_KEEP_PARTIAL: options.bKeepPartial = true; break;
        case OPT_RESCUE: options.bRescue = true; break;
        case OPT_JSON: options.bJson = true; break;
        case OPT_PARTS: options.bParts = true; break;
        case OPT_MENUS: options.bMenus = true; break;
        case OPT_DVD: options.bDvd = true; break;
        case OPT_JOIN: options.bJoin = true; break;
        case OPT_KEEP_CLOCK: options.bKeepClock = true; break;
        case OPT_ALLOW_GAPS: options.bAllowGaps = true; break;
        case OPT_PART_SIZE:
            if (!ParsePartSize(optarg, options.llPartSize)) {
                strError =
                    std::string("invalid part size '") + optarg + "' (bytes: a multiple of 2048, at most 1073741824)";
                return false;
            }
            break;
        case OPT_SALVAGE: options.bSalvage = true; break;
        case OPT_MAP_PAGE:
            // An empty strMapPage means no page is wanted, so an empty name would drop the page
            // without a word. The message names the option as this command spells it.
            if (*optarg == '\0') {
                strError = std::string("option '--") + (bRepair ? "report" : "html") + "' needs a file name";
                return false;
            }
            options.strMapPage = optarg;
            break;
        case OPT_ASCII: options.bAscii = true; break;
        case OPT_PROGRESS:
            if (!ParseProgressFd(optarg, options.nProgressFd)) {
                strError = std::string("invalid progress descriptor '") + optarg +
                           "' (the number of a file descriptor open for writing)";
                return false;
            }
            break;
        case OPT_MAPFILE:
        case OPT_MAPFILE_OUT:
            if (*optarg == '\0') {
                strError =
                    std::string("option '--") + (c == OPT_MAPFILE ? "mapfile" : "mapfile-out") + "' needs a file name";
                return false;
            }
            (c == OPT_MAPFILE ? options.strMapfile : options.strMapfileOut) = optarg;
            break;
        case OPT_RETRIES:
            // Unlike the number of jobs, 0 is a real choice here: no further try after the first.
            if (!ParseWholeNumber(optarg, 0, 100, options.nRetries)) {
                strError = std::string("invalid number of retries '") + optarg + "' (a whole number from 0 to 100)";
                return false;
            }
            break;
        case OPT_TIME_LIMIT:
            if (!ParseDuration(optarg, options.dTimeLimit)) {
                strError = std::string("invalid time limit '") + optarg +
                           "' (a number of seconds, or with s, m, h or d after it: 90s, 30m, 2h)";
                return false;
            }
            break;
        case OPT_TITLES: options.bTitles = true; break;
        case OPT_DECODE: options.bDecode = true; break;
        case OPT_TITLE:
        case OPT_ANGLE:
            // A disc numbers its titles 1 to 99 and a title's angles 1 to 9.
            if (!ParseWholeNumber(optarg, 1, c == OPT_TITLE ? 99 : 9,
                                  c == OPT_TITLE ? options.nTitle : options.nAngle)) {
                strError = std::string(c == OPT_TITLE ? "invalid title '" : "invalid angle '") + optarg +
                           (c == OPT_TITLE ? "' (a whole number from 1 to 99)" : "' (a whole number from 1 to 9)");
                return false;
            }
            break;
        case ':':
        // getopt's '?' comes here through default. On false, options keeps whatever was read
        // before the bad argument, so the caller should not act on it.
        default: strError = OptionError(c, pLong, argc, argv); return false;
        }
    }
    // An empty name is most often a variable that was never set: taken as
    // a target it would be written nowhere, or beside the current folder.
    for (int i = optind; i < argc; ++i) {
        // Operands are counted from 1, with the options left out: in "repair -f a.vob ''" the
        // empty one is operand 2.
        if (*argv[i] == '\0') {
            strError = "operand " + std::to_string(i - optind + 1) + " is empty: give a file name";
            return false;
        }
        options.vOperands.push_back(argv[i]);
    }
    return true;
}

} // namespace cli
} // namespace pellicor

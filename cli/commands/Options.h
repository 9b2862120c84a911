/* SPDX-License-Identifier: Zlib */
// The command line of one command, GNU style: short and long options in
// any order among the operands, "--" ends the options.
#ifndef PELLICOR_CLI_OPTIONS_H
#define PELLICOR_CLI_OPTIONS_H

#include <string>
#include <vector>

namespace pellicor {
namespace cli {

struct Options {
    bool bHelp = false;
    bool bQuiet = false;
    bool bVerbose = false;
    bool bForce = false;
    bool bKeepPartial = false;
    bool bRescue = false;
    bool bJson = false;
    bool bParts = false;       // a title set into parts of at most llPartSize
    bool bMenus = false;       // the menus' VOBs too
    bool bDvd = false;         // DISC OUT: a whole VIDEO_TS that plays, written into OUT
    bool bTitles = false;      // a disc's titles, each into a file of its own
    int nTitle = 0;            // --titles: only the disc's title nTitle; 0: all
    int nAngle = 0;            // --titles: the angle of angle blocks; 0: not given (1)
    bool bJoin = false;        // the operands, in order, as one stream
    bool bKeepClock = false;   // the first pack starts the clock as it is
    bool bAllowGaps = false;   // a title set with a part missing is no failure
    long long llPartSize = 0;  // 0: the largest a part may be
    bool bSalvage = false;     // the salvage stage between reader and writer
    bool bDecode = false;      // the decode check: every picture and audio frame decoded
    int nJobs = 0;             // 0: one per processor
    std::string strMapfile;    // a ddrescue mapfile of the source: what was never read
    std::string strMapfileOut; // --rescue: where the map of what it read goes
    int nRetries = 1;          // --rescue: tries of a bad sector after the first
    double dTimeLimit = 0;     // --rescue: seconds for the whole rescue; 0: no limit
    bool bAscii = false;       // the scan's map bar in plain characters
    int nProgressFd = -1;      // --progress=FD: progress for programs there
    std::string strOutDir;
    std::string strMapPage; // scan --html, repair --report: the damage map page
    std::vector<std::string> vOperands;
};

enum Command { COMMAND_REPAIR, COMMAND_SCAN, COMMAND_LIST };

// Parses argv[1..] of the command (argv[0] is its name). Returns false with
// strError set when the line is malformed.
bool ParseOptions(Command eCommand, int argc, char **argv, Options &options, std::string &strError);

} // namespace cli
} // namespace pellicor

#endif

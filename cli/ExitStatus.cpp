// SPDX-License-Identifier: Zlib
#include "ExitStatus.h"

#include <cstdio>

namespace pellicor {
namespace cli {

// Kept in increasing order, since ExitStatusTable prints the entries as they stand. A status added
// to the enum needs its entry here too, or the help texts leave it out. A meaning that runs over
// its line starts the next one with 7 spaces, the width of the number column. The last three are
// 128 plus the signal's number, as shells report it: 128 + 15 = 143 for SIGTERM.
const ExitStatusEntry kExitStatuses[] = {
    {EXIT_OK, "success (scan: the file was read to its end, whatever damage it holds)"},
    {EXIT_USAGE, "usage: unknown option, wrong arguments"},
    {EXIT_SOURCE, "the source cannot be opened (missing, no permission, a directory, a pipe)"},
    {EXIT_NO_CELL, "the source holds no good cell (no two consecutive well-formed 2048-byte packs)"},
    {EXIT_TARGET, "the target cannot be used (exists without --force, is the source, cannot be created)"},
    {EXIT_WRITE, "writing the target failed (disk full, file too large)"},
    {EXIT_READ, "reading the source failed (damaged medium: try --rescue)"},
    {EXIT_ENGINE, "the repair engine could not run (out of memory)"},
    {EXIT_STDOUT, "the report could not be written to standard output (the repair itself is done)"},
    {EXIT_NOT_DISC, "the source is no DVD-Video folder, image or drive (no VOB files, no UDF)"},
    {EXIT_INCOMPLETE, "a title set lacks a part, or the image ends inside one (what is there was\n"
                      "       repaired; --allow-gaps accepts it)"},
    {EXIT_ENCRYPTED, "the disc is encrypted (CSS), which the command cannot read"},
    {EXIT_NO_NAVIGATION, "repair --dvd: an IFO and its BUP are both lost, so no disc that plays can be\n"
                         "       written (repair DISC DIR repairs the streams)"},
    {EXIT_SIGHUP, "the terminal hung up (SIGHUP)"},
    {EXIT_SIGINT, "interrupted (SIGINT, Ctrl-C)"},
    {EXIT_SIGTERM, "terminated (SIGTERM)"},
};
// Counted here, where the initializer is visible: the header's extern declaration leaves the
// array's length open.
const size_t kExitStatusCount = sizeof kExitStatuses / sizeof kExitStatuses[0];

std::string ExitStatusTable()
{
    std::string s = "Exit status:\n";
    for (size_t i = 0; i < kExitStatusCount; ++i) {
        char szNumber[16];
        // Two spaces, the number right-aligned in three places and two spaces more: 7 characters,
        // so that 7 and 143 end in the same column.
        std::snprintf(szNumber, sizeof szNumber, "  %3d  ", int(kExitStatuses[i].eStatus));
        s += szNumber;
        s += kExitStatuses[i].pszMeaning;
        s += "\n";
    }
    return s + "With several files the status is that of the first file that failed; an interruption\n"
               "overrides every other status.\n";
}

} // namespace cli
} // namespace pellicor

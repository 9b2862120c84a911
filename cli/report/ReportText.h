/* SPDX-License-Identifier: Zlib */
// The text report of scan: what a repair of the file would leave out and
// re-stamp, in source order, each with its place in playback time, with a
// disc's navigation findings among them, then the totals and the map bar.
#ifndef PELLICOR_CLI_REPORTTEXT_H
#define PELLICOR_CLI_REPORTTEXT_H

#include "FileReport.h"

namespace pellicor {
namespace cli {

struct TextStyle {
    bool bSalvage = false; // the report is of a salvage
    int nColumns = 80;     // for the bar
    bool bAscii = false;   // the bar in plain characters
};

// Prints nothing for a file that failed before any finding.
void PrintFileReport(const FileReport &report, const TextStyle &style);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The terminal the progress bar is drawn on.
#ifndef PELLICOR_CLI_PLATFORM_TERMINAL_H
#define PELLICOR_CLI_PLATFORM_TERMINAL_H

#include <cstdio>

namespace pellicor {
namespace cli {

// True when fp is a terminal that takes the bar: a carriage return and the
// escape that erases to the end of the line. A Windows console is switched
// to take that escape; one that cannot be is not taken for a terminal.
bool IsTerminal(std::FILE *fp);
// The terminal's width in columns; 0 when it cannot be told.
int TerminalColumns(std::FILE *fp);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The one-line map that ends a file's scan report: the source from its
// first byte to its last, each character a slice of it, showing where the
// damage lies.
#ifndef PELLICOR_CLI_TERMINALBAR_H
#define PELLICOR_CLI_TERMINALBAR_H

#include <string>

#include "FileReport.h"

namespace pellicor {
namespace cli {

// "[####:##..###]" in nColumns characters at least 8, brackets included.
// A slice is whole ('█', '#'), partly damaged ('▒', ':'), mostly damaged
// ('░', '.') or never read (' '); bAscii: the plain characters.
std::string TerminalBar(const FileReport &report, int nColumns, bool bAscii);

} // namespace cli
} // namespace pellicor

#endif

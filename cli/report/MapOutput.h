/* SPDX-License-Identifier: Zlib */
// The damage map as scan --html and repair --report write it: the page
// must never take the place of a file the command reads or writes, and
// a page that cannot be written is a failure of the command.
#ifndef PELLICOR_CLI_REPORT_MAPOUTPUT_H
#define PELLICOR_CLI_REPORT_MAPOUTPUT_H

#include <memory>
#include <string>
#include <vector>

#include "run/Batch.h"

namespace pellicor {
namespace cli {

// Before the run: what is wrong with writing the page to strPage (it names
// an operand, a source or a target, by any spelling), or empty.
std::string MapPageClash(const std::string &strPage, const std::vector<std::string> &vOperands,
                         const std::vector<std::unique_ptr<BatchItem>> &vItems);

// After the run: writes the page of every item that ended; returns
// nStatus, or EXIT_WRITE (told on stderr) when the page could not be
// written and nothing else failed.
int WriteMapPage(const std::string &strPage, const std::vector<std::unique_ptr<BatchItem>> &vItems, int nStatus);

} // namespace cli
} // namespace pellicor

#endif

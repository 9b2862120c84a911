/* SPDX-License-Identifier: Zlib */
// The summary repair prints of each file it repaired, from the file's
// report: packs written, what was passed over as damage and never read,
// the clock discontinuities re-stamped and the time taken; with --salvage
// what salvage did, with --rescue the sectors read as zeros.
#ifndef PELLICOR_CLI_REPORT_REPAIRSUMMARY_H
#define PELLICOR_CLI_REPORT_REPAIRSUMMARY_H

#include "FileReport.h"

namespace pellicor {
namespace cli {

// The report of a repair that succeeded (MakeFileReport with bRepair).
void PrintRepairSummary(const FileReport &report, bool bRescue, bool bSalvage);

} // namespace cli
} // namespace pellicor

#endif

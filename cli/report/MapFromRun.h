/* SPDX-License-Identifier: Zlib */
// What the damage map is told about the files of a scan or a repair, from
// each file's report: offsets, lengths, kinds, playback times and lost time
// of every stretch, the clock jumps and what salvage did. A file whose copy
// kept no time stamps has no times, and its bar runs by byte offset.
#ifndef PELLICOR_CLI_REPORT_MAPFROMRUN_H
#define PELLICOR_CLI_REPORT_MAPFROMRUN_H

#include <memory>
#include <string>
#include <vector>

#include "DamageMap.h"
#include "run/Batch.h"

namespace pellicor {
namespace cli {

// One track per item that has ended, in command-line order; strTitle
// names the page.
DamageMapPage MapPageFromItems(const std::vector<std::unique_ptr<BatchItem>> &vItems, const std::string &strTitle);

} // namespace cli
} // namespace pellicor

#endif

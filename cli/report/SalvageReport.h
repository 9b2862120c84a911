/* SPDX-License-Identifier: Zlib */
// What salvage did to one file, as the repair summary, the scan report and
// its JSON tell it.
#ifndef PELLICOR_CLI_SALVAGEREPORT_H
#define PELLICOR_CLI_SALVAGEREPORT_H

#include <cstdint>
#include <string>

#include "FileReport.h"

namespace pellicor {
namespace cli {

// "rebuilt", "shortened", ...: the kind's name in JSON.
const char *SalvageKindName(int32_t nKind);
// "pack rebuilt", ...: one action of the kind, in text.
const char *SalvageActionText(int32_t nKind);

// The repair summary's salvage lines: the count of each kind with its
// offsets, and the padding added.
void PrintSalvageSummary(const FileReport &report);

// The "salvage" object of a file's JSON record.
std::string SalvageJson(const FileReport &report);

} // namespace cli
} // namespace pellicor

#endif

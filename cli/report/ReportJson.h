/* SPDX-License-Identifier: Zlib */
// The JSON report of scan --json and repair --json: one record per file,
// as schema/pellicor-scan.schema.json describes it.
#ifndef PELLICOR_CLI_REPORTJSON_H
#define PELLICOR_CLI_REPORTJSON_H

#include <string>
#include <vector>

#include "FileReport.h"

namespace pellicor {
namespace cli {

// One file's record; with bSalvage its "salvage" object too, and a repair's
// report its "result".
std::string FileReportJson(const FileReport &report, bool bSalvage);
// The whole document around the records; strDisc, where not empty, is its
// "disc" (repair --dvd).
void PrintJsonDocument(const std::vector<std::string> &vRecords, const std::string &strDisc = std::string());

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// A plain model of where a repair looks: the offsets at which the first
// cell search and the pack reader report progress and find packs, followed
// step by step, one candidate at a time, straight from the byte rules.
// Tests compare the job's diagnostic lines, events and target with it.
#ifndef PELLICOR_TESTS_REPAIRMODEL_H
#define PELLICOR_TESTS_REPAIRMODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "PackBuilder.h"

namespace pellicor {
namespace test {

// The progress value at llOffset of a source of llSize bytes for the
// range nLow to nHigh: linear, signed 64-bit, truncated toward zero.
int32_t ProgressAt(int32_t nLow, int32_t nHigh, int64_t llSize, int64_t llOffset);

struct SearchTrace {
    int64_t llCell = -1;              // the first good cell, or -1
    std::vector<int32_t> vProgress;   // one value per progress line
    std::vector<int64_t> vLineOffset; // the offsets they were computed for
};
// The first cell search over src: loads of 204800 bytes that overlap by
// 4095, a progress line at every buffer index that is a multiple of 2048.
SearchTrace ModelSearch(const Bytes &src, int32_t nLow = 0, int32_t nHigh = 100);

struct ReaderTrace {
    std::vector<int64_t> vPacks;    // source offsets of the packs returned
    std::vector<int32_t> vProgress; // the values of the progress events
};
// The pack reader from llCell on: 204800-byte buffers refilled from the
// cursor, progress at every cursor that is a multiple of 2048.
ReaderTrace ModelReader(const Bytes &src, int64_t llCell, int32_t nLow = 0, int32_t nHigh = 100);

// The diagnostic text of a whole run: the search's lines and, with a cell,
// the copy's lines with the given discontinuity lines between entry and
// leave.
std::string ExpectedDiagnostics(const SearchTrace &search, const std::vector<std::string> &vDiscontinuities = {});
std::string DiscontinuityLine(int64_t llPos, int64_t llPrevScr, int64_t llScr);

// The lines of text that begin with pszPrefix.
std::vector<std::string> LinesStartingWith(const std::string &text, const char *pszPrefix);

} // namespace test
} // namespace pellicor

#endif

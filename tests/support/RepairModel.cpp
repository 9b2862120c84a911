// SPDX-License-Identifier: Zlib
#include "RepairModel.h"

#include <algorithm>
#include <sstream>

#include "repair/PackLayout.h"

namespace pellicor {
namespace test {

namespace {
// One load holds 100 packs: 100 * 2048 = 204800.
const int64_t kBuffer = 204800;
const int64_t kPack = 2048;
} // namespace

// Weights the two bounds by the bytes left and the bytes passed, then truncates: 0 to 100 at
// offset 2048 of 4096 gives (0 * 2048 + 100 * 2048) / 4096 = 50. An empty source yields nLow
// instead of dividing by zero.
int32_t ProgressAt(int32_t nLow, int32_t nHigh, int64_t llSize, int64_t llOffset)
{
    if (llSize <= 0)
        return nLow;
    return int32_t((int64_t(nLow) * (llSize - llOffset) + int64_t(nHigh) * llOffset) / llSize);
}

SearchTrace ModelSearch(const Bytes &src, int32_t nLow, int32_t nHigh)
{
    SearchTrace t;
    const int64_t llSize = int64_t(src.size());
    int64_t llLoad = 0;
    for (;;) {
        const int64_t n = std::min(kBuffer, llSize - llLoad);
        for (int64_t i = 0; i + 2 * kPack <= n; ++i) {
            const int64_t c = llLoad + i;
            // Counted from the start of the load, not of the file: the first load reports 0, 2048
            // and so on up to 200704, the second starts at 200705.
            if (i % kPack == 0) {
                t.vLineOffset.push_back(c);
                t.vProgress.push_back(ProgressAt(nLow, nHigh, llSize, c));
            }
            if (IsValidPack(&src[size_t(c)]) && IsValidPack(&src[size_t(c + kPack)])) {
                t.llCell = c;
                return t;
            }
        }
        if (n < kBuffer)
            return t;
        // Keeps the last 4095 bytes, one short of a pack pair. The last start tried in a full load
        // is 200704, so the next load begins at 200705 and no offset is skipped or tried twice.
        llLoad += n - (2 * kPack - 1);
    }
}

ReaderTrace ModelReader(const Bytes &src, int64_t llCell, int32_t nLow, int32_t nHigh)
{
    ReaderTrace t;
    const int64_t llSize = int64_t(src.size());
    int64_t llStart = llCell; // source offset of buffer index 0
    for (;;) {
        const int64_t n = std::min(kBuffer, llSize - llStart);
        if (n < kPack)
            return t;
        int64_t i = 0;
        while (i + kPack <= n) {
            // One skipped byte puts i off the 2048 grid: valid packs then step it through 2049,
            // 4097 and so on, reporting nothing until the next load restarts at 0.
            if (i % kPack == 0)
                t.vProgress.push_back(ProgressAt(nLow, nHigh, llSize, llStart + i));
            if (IsValidPack(&src[size_t(llStart + i)])) {
                t.vPacks.push_back(llStart + i);
                i += kPack;
            } else {
                ++i;
            }
        }
        // The unread tail, under 2048 bytes, opens the next load, so a pack across the boundary is
        // still seen whole. Since n is at least one pack, i has moved and the loop advances.
        llStart += i;
    }
}

std::string DiscontinuityLine(int64_t llPos, int64_t llPrevScr, int64_t llScr)
{
    std::ostringstream s;
    s << "new cell pos = " << llPos << ", prev scr = " << llPrevScr << ", cur scr = " << llScr << "\n";
    return s.str();
}

std::string ExpectedDiagnostics(const SearchTrace &search, const std::vector<std::string> &vDiscontinuities)
{
    std::ostringstream s;
    for (int32_t v : search.vProgress)
        s << "CheckFile     ----------------    " << v << "\n";
    // Without a cell (a negative offset) only the search lines are expected, and the
    // discontinuities passed in are ignored.
    if (search.llCell >= 0) {
        s << "first cell pos = " << search.llCell << "\n";
        s << "write     ----------------    entry\n";
        for (const std::string &line : vDiscontinuities)
            s << line;
        s << "write     ----------------    leave\n";
    }
    return s.str();
}

std::vector<std::string> LinesStartingWith(const std::string &text, const char *pszPrefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the line's start. getline drops
        // the newline, so it is put back to match DiscontinuityLine's form.
        if (line.rfind(pszPrefix, 0) == 0)
            lines.push_back(line + "\n");
    }
    return lines;
}

} // namespace test
} // namespace pellicor

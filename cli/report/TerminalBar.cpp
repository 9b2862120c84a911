// SPDX-License-Identifier: Zlib
#include "TerminalBar.h"

#include <algorithm>

namespace pellicor {
namespace cli {

// Splits the source into slices of nearly equal length and draws one character for each. A first
// pass over the damage stretches adds up the damaged bytes of every slice they touch and flags
// slices with unread bytes; a second turns those two tallies into the bar.
std::string TerminalBar(const FileReport &report, int nColumns, bool bAscii)
{
    const int nCells = std::max(nColumns, 8) - 2;
    // An empty source counts as one byte, which keeps the division by the size below valid.
    const int64_t llSize = std::max<int64_t>(report.llSize, 1);
    std::vector<int64_t> vDamaged(size_t(nCells), 0);
    std::vector<bool> vUnread(size_t(nCells), false);
    // Slice i holds the bytes [i * size / n, (i + 1) * size / n).
    auto sliceStart = [&](int i) { return llSize * i / nCells; };
    for (const DamageStretch &s : report.vStretches) {
        const int nFirst = int(std::min<int64_t>(nCells - 1, s.llOffset * nCells / llSize));
        for (int i = nFirst; i < nCells && sliceStart(i) < s.llOffset + s.llLength; ++i) {
            const int64_t llFrom = std::max(sliceStart(i), s.llOffset);
            const int64_t llTo = std::min(sliceStart(i + 1), s.llOffset + s.llLength);
            // Rounding can start the walk one slice early: with 10 bytes in 6 cells, slice 1
            // starts at byte 1, yet offset 1 gives 1 * 6 / 10 = 0. Slice 0 then shares no byte
            // with the stretch.
            if (llTo <= llFrom)
                continue;
            if (s.eKind == DAMAGE_UNREAD)
                vUnread[size_t(i)] = true;
            else
                vDamaged[size_t(i)] += llTo - llFrom;
        }
    }
    std::string strBar = "[";
    for (int i = 0; i < nCells; ++i) {
        const int64_t llSlice = std::max<int64_t>(1, sliceStart(i + 1) - sliceStart(i));
        const int64_t llBad = vDamaged[size_t(i)];
        // Damage outranks unread bytes in the same slice. Of 100 bytes, 49 damaged are partly, 50
        // already mostly.
        if (vUnread[size_t(i)] && llBad == 0)
            strBar += ' ';
        else if (llBad == 0)
            strBar += bAscii ? "#" : "\u2588";
        else if (llBad * 2 < llSlice)
            strBar += bAscii ? ":" : "\u2592";
        else
            strBar += bAscii ? "." : "\u2591";
    }
    return strBar + "]";
}

} // namespace cli
} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// A read from a stream made of pieces put end to end (files joined, a
// title's cells): vStarts[i] is where piece i begins in the stream, and one
// more entry holds the end.
#ifndef PELLICOR_DISC_PIECEWISEREAD_H
#define PELLICOR_DISC_PIECEWISEREAD_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pellicor {
namespace disc {

// Reads nLen bytes at llOffset, on from one piece into the next, each part
// through readPiece(i, pOut, nWant, llInPiece, pnError), which returns the
// bytes it read. The read ends early where a piece gives fewer than asked:
// a failed read, or a piece shorter than it was measured, after which
// nothing would sit where it was. Returns the bytes read, with *pnError 0
// or the failed read's error number.
template <typename ReadPiece>
uint32_t ReadPiecewise(const std::vector<int64_t> &vStarts, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError,
                       ReadPiece readPiece)
{
    unsigned char *pOut = static_cast<unsigned char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    if (vStarts.size() < 2 || llOffset < 0)
        return 0;
    // The last piece that begins at or before the offset; empty pieces are
    // passed by as the read moves on.
    size_t i = size_t(std::upper_bound(vStarts.begin(), vStarts.end(), llOffset) - vStarts.begin());
    i = i == 0 ? 0 : i - 1;
    while (nDone < nLen && i + 1 < vStarts.size()) {
        const int64_t llPos = llOffset + nDone;
        if (llPos >= vStarts[i + 1]) {
            ++i;
            continue;
        }
        const uint32_t nWant = uint32_t(std::min<int64_t>(vStarts[i + 1] - llPos, nLen - nDone));
        const uint32_t n = readPiece(i, pOut + nDone, nWant, llPos - vStarts[i], pnError);
        nDone += n;
        if (n < nWant)
            break;
    }
    return nDone;
}

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// An AC-3 or DTS frame torn by a gap: its head before the gap, and after
// it, before the next frame, the tail of another. A decoder takes a frame's
// length from its head on, so when the bytes up to the next frame are
// fewer than the head lacks it reads into that frame too, and loses it.
// Where they are more, so many are cut that the torn frame ends exactly
// where the next one begins: the torn one alone is lost. Cutting them all
// would lose the next frame with it; cutting video up to its next start
// code, the same way, loses more than it saves.
#ifndef PELLICOR_REPAIR_SALVAGE_GAPRESYNC_H
#define PELLICOR_REPAIR_SALVAGE_GAPRESYNC_H

#include <cstdint>

namespace pellicor {

// Bytes a fitted frame's packet lost: [nAt, nAt + nLen) of the pack as it was.
struct FrameCut {
    int32_t nAt;
    int32_t nLen;
};

class GapResync {
public:
    GapResync() { Clear(); }
    // No stream is followed.
    void Clear();
    // Every stream's next packet follows lost bytes.
    void MarkGap();
    // Follows the frames of each AC-3 and DTS stream in the valid pack p
    // and, in the first packet of each after a gap, cuts the bytes before
    // the first frame back to what the frame before the gap lacks, when
    // that is known and they are more. The pack stays valid; its time
    // stamps belong to the frames they did. Returns the frames so fitted
    // (p changed when any), each cut told in aCuts.
    enum { MAX_CUTS = 16 }; // a cut for each substream at most
    int32_t Trim(uint8_t *p, FrameCut aCuts[MAX_CUTS]);

private:
    struct Stream {
        bool bWaiting; // its next packet follows lost bytes
        int32_t nLeft; // bytes of its last frame still to come (-1: not known)
    };
    Stream m_aStreams[256]; // by substream id
};

} // namespace pellicor

#endif

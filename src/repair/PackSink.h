/* SPDX-License-Identifier: Zlib */
// Where the writers put what they keep, in source order, and what they
// tell of it. TargetSink writes it to the target; a stage that changes
// where packs land in the target stands between the writers and that
// sink, taking these calls and passing them on.
#ifndef PELLICOR_REPAIR_PACKSINK_H
#define PELLICOR_REPAIR_PACKSINK_H

#include <cstdint>

namespace pellicor {

class PackSink {
public:
    // The copy starts at the first cell, llFirstCell.
    virtual void Begin(int64_t llFirstCell) = 0;
    // Keeps the 2048-byte pack at p, made from the source bytes at llPos.
    // A pack that lies in the read window may wait to be written with its
    // neighbours until Flush, which comes before the window loads again;
    // any other is written before Append returns, so that its buffer can
    // take the next one. False, with the error set, when the target took
    // fewer bytes.
    virtual bool Append(const uint8_t *p, int64_t llPos) = 0;
    // Writes what waits; false, with the error set, as Append.
    virtual bool Flush() = 0;
    // llLength source bytes at llOffset were passed over.
    virtual void ReportDamage(int64_t llOffset, int64_t llLength) = 0;
    // The pack at llPos starts a new clock: its SCR llScr does not follow
    // llPrevScr, that of the pack kept before it.
    virtual void ReportJump(int64_t llPos, int64_t llPrevScr, int64_t llScr) = 0;
    // The copy has ended: what waits is written, what is owed is told.
    virtual void End() = 0;

protected:
    ~PackSink() {}
};

} // namespace pellicor

#endif

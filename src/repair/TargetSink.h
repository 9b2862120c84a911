/* SPDX-License-Identifier: Zlib */
// The sink at the end of the copy: consecutive packs of the read window
// leave in one write, straight from it, or, while the copy has changed
// none of them, copied from the source by the target itself where it can;
// every report goes to the
// statistics, the observer and the clock trail of the run, and the copy's
// opening and closing lines to its diagnostics.
#ifndef PELLICOR_REPAIR_TARGETSINK_H
#define PELLICOR_REPAIR_TARGETSINK_H

#include "PackSink.h"
#include "RunState.h"

namespace pellicor {

class TargetSink : public PackSink {
public:
    TargetSink(RunState &run, RunErrors &errors) : m_run(run), m_errors(errors) {}

    void Begin(int64_t llFirstCell) override;
    bool Append(const uint8_t *p, int64_t llPos) override;
    bool Flush() override;
    void ReportDamage(int64_t llOffset, int64_t llLength) override;
    void ReportJump(int64_t llPos, int64_t llPrevScr, int64_t llScr) override;
    void End() override;

private:
    // Writes from the buffer: false, with the error set, on a short write.
    bool WriteOut(const uint8_t *p, uint32_t nLen);
    // Has the target copy the pending stretch of the source; false, with
    // the error set, when the target failed.
    bool FlushCopy();
    // The pending stretch, when the target refused it after the buffer let
    // go of it, read again and written.
    bool WriteFromSource();

    // One copy call at most this long, so that progress and a stop are not
    // held back for long.
    static const int64_t kMaxCopy = int64_t(64) << 20;
    static const uint32_t kMaxScratch = READ_BUFFER_SIZE;

    RunState &m_run;
    RunErrors &m_errors;
    // Consecutive packs of the read window not yet written.
    const uint8_t *m_pRunStart = nullptr;
    uint32_t m_nRunLen = 0;
    bool m_bRunInWindow = false;
    int64_t m_llRunPos = 0; // the source offset of the run's first pack
    // Packs of the window from this source offset on may have been changed
    // (re-stamped from the first jump on); those before it are the
    // source's bytes as read. -1: the target copies nothing.
    int64_t m_llCopyBefore = -1;
    // The stretch of the source not yet handed to the target's copy.
    int64_t m_llCopyFrom = 0;
    int64_t m_llCopyLen = 0;
    int64_t m_llCopied = 0; // by the last FlushCopy
    // The target has taken a copy once: later stretches may wait.
    bool m_bCopyProven = false;
};

} // namespace pellicor

#endif

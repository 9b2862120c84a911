/* SPDX-License-Identifier: Zlib */
// The sink at the end of the copy: consecutive packs of the read window
// leave in one write, straight from it; every report goes to the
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
    RunState &m_run;
    RunErrors &m_errors;
    // Consecutive packs of the read window not yet written.
    const uint8_t *m_pRunStart = nullptr;
    uint32_t m_nRunLen = 0;
};

} // namespace pellicor

#endif

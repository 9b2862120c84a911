/* SPDX-License-Identifier: Zlib */
// Layout keeping as a stage of the copy: it stands between the writers and
// the target's sink, hands each kept pack to the keeper and passes on what
// the keeper puts at each sector, padding included. Reports pass through
// unchanged; a pack the keeper leaves out is told as damage.
#ifndef PELLICOR_REPAIR_LAYOUT_LAYOUTSTAGE_H
#define PELLICOR_REPAIR_LAYOUT_LAYOUTSTAGE_H

#include "../PackSink.h"
#include "../RunState.h"
#include "LayoutKeeper.h"

namespace pellicor {

class LayoutStage : public PackSink, private LayoutSink {
public:
    LayoutStage(RunState &run, RunErrors &errors) : m_run(run), m_errors(errors) {}

    // At the start of a copy, before Begin: what the keeper puts goes to
    // next.
    void Chain(PackSink &next) { m_pNext = &next; }

    void Begin(int64_t llFirstCell) override;
    bool Append(const uint8_t *p, int64_t llPos) override;
    bool Flush() override { return m_pNext->Flush(); }
    void ReportDamage(int64_t llOffset, int64_t llLength) override { m_pNext->ReportDamage(llOffset, llLength); }
    void ReportJump(int64_t llPos, int64_t llPrevScr, int64_t llScr) override
    {
        m_pNext->ReportJump(llPos, llPrevScr, llScr);
    }
    // Places what is held and pads the target to its length, unless the
    // run has failed, then ends the next sink.
    void End() override;

    // Any thread, at any time.
    PellicorExtLayoutStats GetStats() const { return m_keeper.GetStats(); }
    void ResetStats() { m_keeper.ResetStats(); }

private:
    bool PutPack(const uint8_t *p, int64_t llFrom) override { return m_pNext->Append(p, llFrom); }
    void DropPack(int64_t llFrom) override { m_pNext->ReportDamage(llFrom, PACK_SIZE); }
    // The sectors the target is to have: those asked for, else the
    // source's length rounded up to whole sectors.
    int64_t TargetSectors() const;

    RunState &m_run;
    RunErrors &m_errors;
    PackSink *m_pNext = nullptr;
    LayoutKeeper m_keeper;
};

} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The salvage stage between the reader and the writer: what it keeps of
// the damage around the well-formed packs, each pack's clock settled by
// the guard, and everything it keeps handed to the sink. It owns all that
// salvage needs between two packs; the job's copy loop (SalvageWriter.cpp)
// drives it pack by pack.
#ifndef PELLICOR_REPAIR_SALVAGE_SALVAGESTAGE_H
#define PELLICOR_REPAIR_SALVAGE_SALVAGESTAGE_H

#include <cstdint>

#include "../PackLayout.h"
#include "../PackSink.h"
#include "../RunState.h"
#include "ClockGuard.h"
#include "GapResync.h"
#include "GapSalvage.h"
#include "PesHeaderMend.h"

namespace pellicor {

class SalvageStage : private GapSink {
public:
    SalvageStage(RunState &run, RunErrors &errors) : m_run(run), m_errors(errors) {}

    // At the start of each copy: nothing kept yet; what is kept goes to
    // sink.
    void Begin(PackSink &sink);
    // Where the source bytes kept so far end; -1 before the first.
    int64_t KeptEnd() const { return m_llKeptEnd; }
    // True when the valid pack p may start a new clock.
    bool MayJump(const uint8_t *p) const { return m_guard.MayJump(p); }

    // The bytes from llPos on, at least nLen of them unless the source ends
    // first, in the read window: loaded there again when they are not
    // (the sink writes what waits first). NULL, with the error set, when
    // reading failed.
    uint8_t *See(int64_t llPos, int32_t nLen);
    // The slots before the first pack at llFirst, on its grid, rebuilt
    // where they can be.
    bool SalvageLead(int64_t llFirst);
    // Salvages [llFrom, llTo) (llTo < 0: up to the end), before the valid
    // pack pNext at llTo.
    bool SalvageStretch(int64_t llFrom, int64_t llTo, const uint8_t *pNext);
    // Keeps the valid pack p of the read window, at llPos, or what is left
    // of it when another valid pack begins inside it.
    bool SalvageSourcePack(uint8_t *p, int64_t llPos);

private:
    bool Take(const SalvagedPack &pack) override;
    // Settles the clock of a pack that salvage keeps, accounts for it and
    // hands it to the sink. r tells what source bytes it stands for, nKind
    // what salvage did.
    bool Keep(uint8_t *p, int64_t llFrom, const PackSalvage &r, int32_t nKind, const uint8_t *pNext,
              const uint8_t *pAhead, int32_t nAhead);
    void ReportSalvage(int64_t llOffset, int32_t nKind, int32_t nCount = 1);

    RunState &m_run;
    RunErrors &m_errors;
    PackSink *m_pSink = nullptr;
    // The clock guard, where the source bytes kept so far end and the last
    // pack kept, the stream ids seen, and the packs that salvage makes,
    // each handed on from a buffer of its own.
    ClockGuard m_guard;
    StreamIds m_streamIds;
    GapResync m_resync;
    int64_t m_llKeptEnd = -1;
    int64_t m_llKeptPos = 0;
    uint8_t m_aGapPack[PACK_SIZE];
    uint8_t m_aCutPack[PACK_SIZE];
};

} // namespace pellicor

#endif

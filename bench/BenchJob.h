/* SPDX-License-Identifier: Zlib */
// A repair job whose stages run on the calling thread over memory files,
// with diagnostic lines hidden, so that each stage can be timed alone.
#ifndef PELLICOR_BENCH_BENCHJOB_H
#define PELLICOR_BENCH_BENCHJOB_H

#include <cstdint>

#include "MemoryFile.h"
#include "repair/VOBFileRepair.h"

namespace pellicor {
namespace bench {

class BenchJob : public CVOBFileRepair {
public:
    // The bytes must outlive the job.
    BenchJob(const uint8_t *pData, int64_t llSize) : CVOBFileRepair(nullptr, nullptr)
    {
        // Stages run here without StartRun: they read the applied settings.
        m_run.m_settings.pfnDiagnostic = nullptr;
        // A new job starts stopped; a stage run here must not see a stop.
        ClearStopRequest();
        m_run.m_pSrcFile = new MemoryFile(pData, llSize);
        m_run.m_pDstFile = new MemoryFile(nullptr, 0);
        m_run.m_stats.m_llSrcSize.store(llSize);
    }

    // The first cell search from offset 0.
    int64_t Search() { return CheckFile(); }

    // Every valid pack from offset 0 through the pack reader; their count.
    int64_t ReadAll()
    {
        m_run.OpenWindow(0);
        int64_t n = 0;
        while (NextPack())
            ++n;
        return n;
    }

    // The search and then the whole copy with re-stamping into a counting
    // sink; the bytes written.
    int64_t Repair()
    {
        MemoryFile *pSink = static_cast<MemoryFile *>(m_run.m_pDstFile);
        int64_t llBefore = pSink->GetWritten();
        m_run.m_stats.m_llFirstCellPos.store(CheckFile());
        if (m_run.m_stats.m_llFirstCellPos.load() >= 0)
            Write();
        return pSink->GetWritten() - llBefore;
    }
};

} // namespace bench
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "VOBFileRepair.h"

namespace pellicor {

// Scans the source through the read buffer for the lowest offset at which
// two valid packs follow each other directly (with salvage, one is enough).
// Loads overlap by one byte less than that so that every offset with a
// whole cell after it is examined exactly once, in increasing order.
// Reports progress (one line) at every buffer index that is a multiple of
// 2048.
int64_t CVOBFileRepair::CheckFile()
{
    if (!m_run.m_window.IsReady())
        return -1;

    if (!m_run.OpenWindow(0)) {
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
        return -1;
    }
    const uint8_t *const pBuf = m_run.m_window.Data();
    const bool bOnePack = m_run.m_settings.bSalvage;
    const int32_t nCell = bOnePack ? PACK_SIZE : CELL_SIZE;
    int64_t llResult = -1;

    for (;;) {
        if (platform::EventPoll(m_hStopEvent)) {
            SetError(REPAIR_E_ABORTED);
            return llResult;
        }

        const int32_t n = m_run.m_window.Load();
        const bool bShortRead = n < m_run.m_window.Capacity();
        const int64_t llLoadPos = m_run.m_window.OffsetOf(0);

        int32_t k = 0;
        if (n >= nCell) {
            const int32_t nLast = n - nCell; // last index with a whole cell after it
            const int32_t i = m_run.m_window.Scan(
                0, nLast,
                [&](int32_t j) {
                    m_run.Diagnostic("CheckFile     ----------------    %d\n", UpdateProgress(llLoadPos + j));
                },
                [&, bOnePack](int32_t j) {
                    return IsValidPack(pBuf + j) && (bOnePack || IsValidPack(pBuf + j + PACK_SIZE)) &&
                           !(m_run.m_bCheckUnread &&
                             m_run.m_pSrcFile->IsUnread(llLoadPos + j, bOnePack ? PACK_SIZE : CELL_SIZE));
                });
            if (i <= nLast) {
                llResult = llLoadPos + i;
                k = i;
            } else {
                k = n - (nCell - 1);
            }
        }

        // Back to the cell, or to the first offset not yet scanned. A
        // source that cannot go back would lose what the next load skips.
        if (!m_run.m_window.RewindTo(k)) {
            SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
            return -1;
        }

        if (bShortRead) {
            if (llResult < 0 && m_run.m_pSrcFile->HasError())
                SetShortLoadError();
            return llResult;
        }
        if (llResult >= 0)
            return llResult;
    }
}

} // namespace pellicor

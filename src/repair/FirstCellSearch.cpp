// SPDX-License-Identifier: Zlib
#include "VOBFileRepair.h"

namespace pellicor {

namespace {

// Whether a candidate that passed the start-code test begins a first cell.
// Each run picks one of these once, so that the loop over every offset
// holds only the tests that run needs: without salvage and without a map
// of unread bytes, two pack checks and nothing else.
template <bool bOnePack, bool bCheckUnread> struct CellTest {
    const uint8_t *pBuf;
    FileEx *pSource;
    int64_t llLoadPos;

    bool operator()(int32_t j) const
    {
        if (!IsValidPack(pBuf + j))
            return false;
        if (!bOnePack && !IsValidPack(pBuf + j + PACK_SIZE))
            return false;
        return !bCheckUnread || !pSource->IsUnread(llLoadPos + j, bOnePack ? PACK_SIZE : CELL_SIZE);
    }
};

} // namespace

template <bool bOnePack, bool bCheckUnread> int32_t CVOBFileRepair::ScanForCell(int32_t nLast)
{
    const CellTest<bOnePack, bCheckUnread> test = {m_run.m_window.Data(), m_run.m_pSrcFile, m_run.m_window.OffsetOf(0)};
    return m_run.m_window.Scan(
        0, nLast,
        [&](int32_t j) {
            m_run.Diagnostic("CheckFile     ----------------    %d\n", UpdateProgress(test.llLoadPos + j));
        },
        test);
}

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
    const bool bOnePack = m_run.m_settings.bSalvage;
    const int32_t nCell = bOnePack ? PACK_SIZE : CELL_SIZE;
    int32_t (CVOBFileRepair::*const pfnScan)(int32_t) =
        bOnePack ? (m_run.m_bCheckUnread ? &CVOBFileRepair::ScanForCell<true, true>
                                         : &CVOBFileRepair::ScanForCell<true, false>)
                 : (m_run.m_bCheckUnread ? &CVOBFileRepair::ScanForCell<false, true>
                                         : &CVOBFileRepair::ScanForCell<false, false>);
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
            const int32_t i = (this->*pfnScan)(nLast);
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

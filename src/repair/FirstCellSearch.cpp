#include "VOBFileRepair.h"

namespace pellicor {

// Scans the source through the read buffer for the lowest offset at which
// two valid packs follow each other directly. Loads overlap by 4095 bytes
// so that every offset with a whole cell after it is examined exactly once,
// in increasing order. Reports progress (one line) at every buffer index
// that is a multiple of 2048.
int64_t CVOBFileRepair::CheckFile()
{
    if (!m_pBuffer)
        return -1;

    m_pSrcFile->Seek(0, 0);
    m_llReadPos = 0;
    int64_t llResult = -1;

    for (;;) {
        if (platform::EventPoll(m_hStopEvent)) {
            SetError(REPAIR_E_ABORTED);
            return llResult;
        }

        const int32_t n = int32_t(m_pSrcFile->Read(m_pBuffer, uint32_t(m_nBufSize)));
        m_llReadPos += n;
        m_nBufLen = n;
        const bool bShortRead = n < m_nBufSize;
        const int64_t llLoadPos = m_llReadPos - n;

        int32_t k = 0;
        if (n >= CELL_SIZE) {
            const int32_t nLast = n - CELL_SIZE; // last index with a whole cell after it
            k = n - (CELL_SIZE - 1);
            int32_t i = 0;
            while (i <= nLast) {
                if (i % PACK_SIZE == 0) {
                    Diagnostic("CheckFile     ----------------    %d\n", UpdateProgress(llLoadPos + i));
                }
                // No candidate can begin without 00 00 01 BA; jump to the next
                // one, but never past the next progress index.
                int32_t nStop = (i / PACK_SIZE + 1) * PACK_SIZE;
                if (nStop > nLast + 1)
                    nStop = nLast + 1;
                i = FindPackStartCode(m_pBuffer, i, nStop);
                if (i == nStop)
                    continue;
                if (IsValidPack(m_pBuffer + i) && IsValidPack(m_pBuffer + i + PACK_SIZE)) {
                    llResult = llLoadPos + i;
                    k = i;
                    break;
                }
                ++i;
            }
        }

        // Back to the cell, or to the first offset not yet scanned.
        m_pSrcFile->Seek(int64_t(k) - n, 1);
        m_llReadPos += int64_t(k) - n;

        if (bShortRead) {
            if (llResult < 0 && m_pSrcFile->HasError())
                SetError(REPAIR_E_READ_SOURCE);
            return llResult;
        }
        if (llResult >= 0)
            return llResult;
    }
}

} // namespace pellicor

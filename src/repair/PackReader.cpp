#include "VOBFileRepair.h"

namespace pellicor {

// Returns the next valid pack of the source inside the read buffer, or
// NULL at the end of the source, on a stop or on a read error. Damage is
// passed over one byte at a time; a valid pack moves the cursor a whole
// pack on. Progress is reported, with a callback event, at every cursor
// that is a multiple of 2048, before the candidate there is tested.
uint8_t *CVOBFileRepair::NextPack()
{
    if (!m_pBuffer)
        return nullptr;

    for (;;) {
        if (platform::EventPoll(m_hStopEvent)) {
            SetError(REPAIR_E_ABORTED);
            return nullptr;
        }

        const int32_t nLast = m_nBufLen - PACK_SIZE; // last cursor with a whole pack
        while (m_nBufPos <= nLast) {
            if (m_nBufPos % PACK_SIZE == 0)
                ReportProgress(m_llReadPos - m_nBufLen + m_nBufPos);
            int32_t nStop = (m_nBufPos / PACK_SIZE + 1) * PACK_SIZE;
            if (nStop > nLast + 1)
                nStop = nLast + 1;
            m_nBufPos = FindPackStartCode(m_pBuffer, m_nBufPos, nStop);
            if (m_nBufPos == nStop)
                continue;
            if (IsValidPack(m_pBuffer + m_nBufPos)) {
                m_nBufPos += PACK_SIZE;
                return m_pBuffer + m_nBufPos - PACK_SIZE;
            }
            ++m_nBufPos;
        }

        // Refill from the cursor on: the bytes not yet consumed (fewer than
        // one pack) are read again into the front of the buffer, over packs
        // that must be written first.
        if (!FlushRun())
            return nullptr;
        const int32_t d = m_nBufPos - m_nBufLen;
        m_pSrcFile->Seek(d, 1);
        m_llReadPos += d;
        const int32_t n = int32_t(m_pSrcFile->Read(m_pBuffer, uint32_t(m_nBufSize)));
        m_llReadPos += n;
        m_nBufLen = n;
        m_nBufPos = 0;
        if (n < PACK_SIZE) {
            if (m_pSrcFile->HasError())
                SetError(REPAIR_E_READ_SOURCE);
            return nullptr;
        }
    }
}

} // namespace pellicor

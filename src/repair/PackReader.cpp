// SPDX-License-Identifier: Zlib
#include "VOBFileRepair.h"

namespace pellicor {

// Returns the next valid pack of the source inside the read buffer, or
// NULL at the end of the source, on a stop or on a read error. Damage is
// passed over one byte at a time; a valid pack moves the cursor a whole
// pack on. Progress is reported, with a callback event, at every cursor
// that is a multiple of 2048, before the candidate there is tested.
uint8_t *CVOBFileRepair::NextPack()
{
    if (!m_run.m_window.IsReady())
        return nullptr;
    uint8_t *const pBuf = m_run.m_window.Data();

    for (;;) {
        if (platform::EventPoll(m_hStopEvent)) {
            SetError(REPAIR_E_ABORTED);
            return nullptr;
        }

        const int32_t nLast = m_run.m_window.Length() - PACK_SIZE; // last cursor with a whole pack
        const int32_t nPos = m_run.m_window.Scan(
            m_run.m_window.Cursor(), nLast, [&](int32_t j) { ReportProgress(m_run.m_window.OffsetOf(j)); },
            [&](int32_t j) {
                return IsValidPack(pBuf + j) &&
                       !(m_run.m_bCheckUnread && m_run.m_pSrcFile->IsUnread(m_run.m_window.OffsetOf(j), PACK_SIZE));
            });
        if (nPos <= nLast) {
            m_run.m_window.SetCursor(nPos + PACK_SIZE);
            return pBuf + nPos;
        }

        // Refill from the cursor on: the bytes not yet consumed (fewer than
        // one pack) are read again into the front of the buffer, over packs
        // that the writer flushes first.
        if (!m_run.m_window.RewindTo(nLast + 1 > m_run.m_window.Cursor() ? nLast + 1 : m_run.m_window.Cursor())) {
            SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
            return nullptr;
        }
        const int32_t n = m_run.m_window.Load();
        if (n < PACK_SIZE) {
            if (n >= 0 && m_run.m_pSrcFile->HasError())
                SetShortLoadError();
            return nullptr;
        }
    }
}

uint8_t *CVOBFileRepair::NextPackToCopy(int64_t *pllPos)
{
    uint8_t *p = NextPack();
    if (!p)
        return nullptr;
    if (platform::EventPoll(m_hStopEvent)) {
        SetError(REPAIR_E_ABORTED);
        return nullptr;
    }
    *pllPos = m_run.m_window.OffsetOf(int32_t(p - m_run.m_window.Data()));
    return p;
}

} // namespace pellicor

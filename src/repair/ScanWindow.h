/* SPDX-License-Identifier: Zlib */
// The one read buffer of a job and the window it gives onto the source:
// the loaded bytes, the cursor, the refill, and the start-code scan that
// both the first cell search and the pack reader run over it.
#ifndef PELLICOR_REPAIR_SCANWINDOW_H
#define PELLICOR_REPAIR_SCANWINDOW_H

#include <cstdint>

#include "../file/FileEx.h"
#include "PackLayout.h"

namespace pellicor {

class ScanWindow {
public:
    // Called before a load overwrites the buffer, so that whoever still
    // points into it (the writer's gathered packs) can finish with it.
    // False stops the load.
    typedef bool (*BeforeLoadFn)(void *pContext);

    ScanWindow();
    ~ScanWindow();
    ScanWindow(const ScanWindow &) = delete;
    ScanWindow &operator=(const ScanWindow &) = delete;

    // False when the buffer could not be had; such a window holds nothing
    // and every load of it fails.
    bool IsReady() const { return m_pBuffer != nullptr; }
    void SetBeforeLoad(BeforeLoadFn pfn, void *pContext)
    {
        m_pfnBeforeLoad = pfn;
        m_pBeforeLoadContext = pContext;
    }

    // Empties the window and places the source at llOffset, from which the
    // next load reads; no load reads at or past llEnd, the size measured
    // when the source was opened, so that a source that never ends (a
    // character device, a file still growing) ends there. False when the
    // source cannot seek there: a stream that cannot seek (a pipe) cannot
    // be scanned, since every refill reads bytes again.
    bool Open(FileEx *pSource, int64_t llOffset, int64_t llEnd);
    // Moves the source back so that the next load starts at buffer index
    // nIndex (at most Length()): the bytes from there on are read again.
    // False when the source cannot seek.
    bool RewindTo(int32_t nIndex);
    // Fills the buffer from the source's position: the bytes loaded, fewer
    // than the buffer holds only at the end (of the source, or the one Open
    // was given) or on an error of the source.
    // -1 when the hook refused. The cursor goes back to 0.
    int32_t Load();

    uint8_t *Data() const { return m_pBuffer; }
    int32_t Length() const { return m_nBufLen; }
    int32_t Capacity() const { return m_nBufSize; }
    // The file offset of buffer index nIndex.
    int64_t OffsetOf(int32_t nIndex) const { return m_llReadPos - m_nBufLen + nIndex; }

    // Scans candidates from index i to nLast inclusive. At every index that
    // is a multiple of 2048 onProgress(index) is called first; then offsets
    // that do not begin 00 00 01 BA are passed at memory speed, never past
    // the next such index; accept(index) tests a candidate. Returns the
    // first accepted index, or nLast + 1. Bytes up to nLast + 3 must lie in
    // the buffer.
    template <typename OnProgress, typename Accept>
    int32_t Scan(int32_t i, int32_t nLast, OnProgress onProgress, Accept accept) const
    {
        while (i <= nLast) {
            if (i % PACK_SIZE == 0)
                onProgress(i);
            int32_t nStop = (i / PACK_SIZE + 1) * PACK_SIZE;
            if (nStop > nLast + 1)
                nStop = nLast + 1;
            i = FindPackStartCode(m_pBuffer, i, nStop);
            if (i == nStop)
                continue;
            if (accept(i))
                return i;
            ++i;
        }
        return nLast + 1;
    }

    // The reader's cursor: the next index it examines.
    int32_t Cursor() const { return m_nBufPos; }
    void SetCursor(int32_t nIndex) { m_nBufPos = nIndex; }

private:
    FileEx *m_pSource;
    uint8_t *m_pBuffer;
    int32_t m_nBufSize;
    int32_t m_nBufLen;
    int32_t m_nBufPos;
    // The file offset just past the loaded bytes.
    int64_t m_llReadPos;
    // No load reads at or past it.
    int64_t m_llEnd;
    BeforeLoadFn m_pfnBeforeLoad;
    void *m_pBeforeLoadContext;
};

} // namespace pellicor

#endif

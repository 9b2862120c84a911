// SPDX-License-Identifier: Zlib
#include "RescueFile.h"

#include <cstring>

namespace pellicor {

RescueFile::RescueFile(FileEx *pInner)
    : m_pInner(pInner), m_llSize(0), m_bError(false), m_pfnStop(nullptr), m_pfnReached(nullptr),
      m_pWatchContext(nullptr)
{
}

RescueFile::~RescueFile()
{
    delete m_pInner;
}

int RescueFile::Open(const WChar *pszPath, const char *pszMode)
{
    m_vUnreadable.clear();
    m_bError = false;
    int nOk = m_pInner->Open(pszPath, pszMode);
    m_llSize = nOk ? m_pInner->GetSize() : 0;
    return nOk;
}

int RescueFile::Close()
{
    return m_pInner->Close();
}
int RescueFile::Flush()
{
    return m_pInner->Flush();
}
uint32_t RescueFile::Write(const void *pBuf, uint32_t nLen)
{
    return m_pInner->Write(pBuf, nLen);
}
int64_t RescueFile::GetSize()
{
    return m_pInner->GetSize();
}
int RescueFile::Seek(int64_t llOffset, int nOrigin)
{
    return m_pInner->Seek(llOffset, nOrigin);
}
int64_t RescueFile::Tell()
{
    return m_pInner->Tell();
}
uint32_t RescueFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset)
{
    return m_pInner->ReadAt(pBuf, nLen, llOffset);
}
int RescueFile::HasError()
{
    return m_bError ? 1 : 0;
}
int RescueFile::SetStreamBuffer(uint32_t nSize)
{
    return m_pInner->SetStreamBuffer(nSize);
}

int RescueFile::IsUnread(int64_t llOffset, uint32_t nLen)
{
    return m_pInner->IsUnread(llOffset, nLen);
}

int RescueFile::GetErrorNumber()
{
    return m_pInner->GetErrorNumber();
}

void RescueFile::RecordUnreadable(int64_t llSector)
{
    try {
        // The copy reads again what the search read of the load holding the
        // first cell: a sector met again is listed once.
        for (const SectorRange &r : m_vUnreadable)
            if (llSector >= r.llOffset && llSector < r.llOffset + r.llCount * RESCUE_SECTOR_SIZE)
                return;
        if (!m_vUnreadable.empty()) {
            SectorRange &last = m_vUnreadable.back();
            if (last.llOffset + last.llCount * RESCUE_SECTOR_SIZE == llSector) {
                ++last.llCount;
                return;
            }
        }
        m_vUnreadable.push_back(SectorRange{llSector, 1});
    } catch (...) {
        // The report is best effort; the rescue itself goes on.
    }
}

uint32_t RescueFile::Read(void *pBuf, uint32_t nLen)
{
    m_bError = false;
    int64_t llStart = m_pInner->Tell();
    uint32_t nDone = m_pInner->Read(pBuf, nLen);
    if (nDone == nLen || !m_pInner->HasError())
        return nDone;
    if (llStart < 0) {
        m_bError = true;
        return nDone;
    }

    // Go on one sector at a time from where the failed read stopped, below
    // the stream's buffer, so that each attempt reads its own sector and no
    // more; a sector is never read past the end the file had when opened.
    uint8_t *pOut = static_cast<uint8_t *>(pBuf);
    int64_t llPos = llStart + nDone;
    while (nDone < nLen && llPos < m_llSize) {
        if (m_pfnStop && m_pfnStop(m_pWatchContext)) {
            m_bError = true;
            break;
        }
        if (m_pfnReached)
            m_pfnReached(m_pWatchContext, llPos);
        int64_t llSectorEnd = (llPos / RESCUE_SECTOR_SIZE + 1) * RESCUE_SECTOR_SIZE;
        if (llSectorEnd > m_llSize)
            llSectorEnd = m_llSize;
        uint32_t nChunk = uint32_t(llSectorEnd - llPos);
        if (nChunk > nLen - nDone)
            nChunk = nLen - nDone;
        uint32_t nGot = m_pInner->ReadAt(pOut + nDone, nChunk, llPos);
        if (nGot < nChunk) {
            if (!m_pInner->HasError()) {
                nDone += nGot; // the file is shorter than it was: its end
                break;
            }
            std::memset(pOut + nDone + nGot, 0, nChunk - nGot);
            RecordUnreadable(llPos - llPos % RESCUE_SECTOR_SIZE);
        }
        nDone += nChunk;
        llPos += nChunk;
    }
    m_pInner->Seek(llStart + nDone, 0);
    return nDone;
}

} // namespace pellicor

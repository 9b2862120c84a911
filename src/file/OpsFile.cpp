// SPDX-License-Identifier: Zlib
#include "OpsFile.h"

#include <cstring>
#include <new>

namespace pellicor {

int OpsSourceFile::Open(const WChar *, const char *)
{
    m_llPos = 0;
    m_bError = false;
    const int nError = m_ops.pfnOpen ? m_ops.pfnOpen(m_ops.pContext) : 0;
    RecordError(nError);
    m_bOpen = nError == 0 && m_ops.pfnReadAt != nullptr;
    return m_bOpen ? 1 : 0;
}

int OpsSourceFile::Close()
{
    // The tool closes its own source.
    m_bOpen = false;
    return 0;
}

uint32_t OpsSourceFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset)
{
    m_bError = false;
    if (!m_bOpen || llOffset < 0) {
        m_bError = true;
        return 0;
    }
    int nError = 0;
    uint32_t n = m_ops.pfnReadAt(m_ops.pContext, pBuf, nLen, llOffset, &nError);
    if (n > nLen)
        n = nLen; // a tool that claims more than it was asked for is not believed
    if (n < nLen && nError != 0) {
        m_bError = true;
        RecordError(nError);
    }
    return n;
}

uint32_t OpsSourceFile::Read(void *pBuf, uint32_t nLen)
{
    const uint32_t n = ReadAt(pBuf, nLen, m_llPos);
    m_llPos += n;
    return n;
}

int64_t OpsSourceFile::GetSize()
{
    if (!m_bOpen || !m_ops.pfnSize)
        return 0;
    const int64_t llSize = m_ops.pfnSize(m_ops.pContext);
    return llSize < 0 ? 0 : llSize;
}

int OpsSourceFile::Seek(int64_t llOffset, int nOrigin)
{
    if (!m_bOpen || nOrigin < 0 || nOrigin > 2)
        return -1;
    const int64_t llBase = nOrigin == 0 ? 0 : nOrigin == 1 ? m_llPos : GetSize();
    if (llOffset < -llBase)
        return -1;
    m_llPos = llBase + llOffset;
    return 0;
}

int OpsTargetFile::Open(const WChar *, const char *)
{
    m_bError = false;
    const int nError = m_ops.pfnOpen ? m_ops.pfnOpen(m_ops.pContext) : 0;
    RecordError(nError);
    m_bOpen = nError == 0 && m_ops.pfnWrite != nullptr;
    return m_bOpen ? 1 : 0;
}

OpsTargetFile::~OpsTargetFile()
{
    delete[] m_pBuffer;
}

int OpsTargetFile::SetStreamBuffer(uint32_t nSize)
{
    if (m_pBuffer || m_nFill != 0 || nSize == 0)
        return 0;
    m_pBuffer = new (std::nothrow) uint8_t[nSize];
    if (!m_pBuffer)
        return 0;
    m_nBufSize = nSize;
    return 1;
}

uint32_t OpsTargetFile::WriteOut(const uint8_t *p, uint32_t nLen)
{
    int nError = 0;
    uint32_t n = m_ops.pfnWrite(m_ops.pContext, p, nLen, &nError);
    if (n > nLen)
        n = nLen;
    if (n < nLen) {
        m_bError = true;
        RecordError(nError);
    }
    return n;
}

int OpsTargetFile::Flush()
{
    if (m_nFill == 0)
        return 0;
    const uint32_t nFill = m_nFill;
    m_nFill = 0;
    return WriteOut(m_pBuffer, nFill) == nFill ? 0 : -1;
}

uint32_t OpsTargetFile::Write(const void *pBuf, uint32_t nLen)
{
    m_bError = false;
    if (!m_bOpen) {
        m_bError = true;
        return 0;
    }
    const uint8_t *p = static_cast<const uint8_t *>(pBuf);
    if (!m_pBuffer)
        return WriteOut(p, nLen);
    // As a stream does: fill the buffer and write it out, write whole
    // multiples of its size straight through, keep the rest. Every write
    // then starts on a multiple of the buffer's size in the file, which the
    // page cache takes fastest. Bytes that a failed write loses are taken
    // back from the count.
    uint32_t nTaken = 0;
    while (nTaken < nLen) {
        if (m_nFill == 0 && nLen - nTaken >= m_nBufSize) {
            const uint32_t nDirect = (nLen - nTaken) / m_nBufSize * m_nBufSize;
            const uint32_t nDone = WriteOut(p + nTaken, nDirect);
            if (nDone < nDirect)
                return nTaken + nDone;
            nTaken += nDirect;
            continue;
        }
        uint32_t nCopy = m_nBufSize - m_nFill;
        if (nCopy > nLen - nTaken)
            nCopy = nLen - nTaken;
        std::memcpy(m_pBuffer + m_nFill, p + nTaken, nCopy);
        m_nFill += nCopy;
        nTaken += nCopy;
        if (m_nFill == m_nBufSize) {
            const uint32_t nHeld = m_nFill;
            if (Flush() != 0)
                return nTaken > nHeld ? nTaken - nHeld : 0;
        }
    }
    return nTaken;
}

uint32_t OpsTargetFile::CopyFrom(int64_t llSourceOffset, uint32_t nLen)
{
    m_bError = false;
    if (!m_bOpen || !m_ops.pfnCopyFrom || m_bCopyRefused)
        return 0;
    // The copy lands after what the buffer holds.
    if (Flush() != 0)
        return 0;
    int nError = 0;
    uint32_t n = m_ops.pfnCopyFrom(m_ops.pContext, llSourceOffset, nLen, &nError);
    if (n > nLen)
        n = nLen;
    if (n < nLen) {
        if (nError != 0) {
            m_bError = true;
            RecordError(nError);
        } else {
            m_bCopyRefused = true;
        }
    }
    return n;
}

int OpsTargetFile::Close()
{
    if (!m_bOpen)
        return 0;
    // What the buffer still holds is the end of the target.
    const int nFlushed = Flush();
    m_bOpen = false;
    const int nError = m_ops.pfnClose ? m_ops.pfnClose(m_ops.pContext) : 0;
    RecordError(nError);
    return nFlushed == 0 && nError == 0 ? 0 : -1;
}

} // namespace pellicor

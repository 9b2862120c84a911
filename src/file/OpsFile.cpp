#include "OpsFile.h"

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

int OpsTargetFile::Close()
{
    if (!m_bOpen)
        return 0;
    m_bOpen = false;
    const int nError = m_ops.pfnClose ? m_ops.pfnClose(m_ops.pContext) : 0;
    if (nError == 0)
        return 0;
    RecordError(nError);
    return -1;
}

uint32_t OpsTargetFile::Write(const void *pBuf, uint32_t nLen)
{
    m_bError = false;
    if (!m_bOpen) {
        m_bError = true;
        return 0;
    }
    int nError = 0;
    uint32_t n = m_ops.pfnWrite(m_ops.pContext, pBuf, nLen, &nError);
    if (n > nLen)
        n = nLen;
    if (n < nLen) {
        m_bError = true;
        RecordError(nError);
    }
    return n;
}

} // namespace pellicor

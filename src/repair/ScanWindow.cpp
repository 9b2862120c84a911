// SPDX-License-Identifier: Zlib
#include "ScanWindow.h"

#include <new>

namespace pellicor {

// Page-aligned: the kernel copies reads from the page cache several times
// faster into an aligned buffer than into one 16 bytes off.
static const std::align_val_t kBufferAlignment = std::align_val_t(4096);

ScanWindow::ScanWindow()
    : m_pSource(nullptr), m_pBuffer(nullptr), m_nBufSize(READ_BUFFER_SIZE), m_nBufLen(0), m_nBufPos(0), m_llReadPos(0),
      m_llEnd(0), m_pfnBeforeLoad(nullptr), m_pBeforeLoadContext(nullptr)
{
    m_pBuffer = new (kBufferAlignment, std::nothrow) uint8_t[READ_BUFFER_SIZE];
}

ScanWindow::~ScanWindow()
{
    // Memory from the aligned new must go back through the delete of the same alignment.
    if (m_pBuffer)
        ::operator delete[](m_pBuffer, kBufferAlignment);
}

bool ScanWindow::Open(FileEx *pSource, int64_t llOffset, int64_t llEnd)
{
    m_pSource = pSource;
    m_llReadPos = llOffset;
    m_llEnd = llEnd;
    m_nBufLen = 0;
    m_nBufPos = 0;
    return m_pSource->Seek(llOffset, 0) == 0;
}

bool ScanWindow::RewindTo(int32_t nIndex)
{
    // Zero or negative: with 8192 bytes loaded and nIndex 6144, d is -2048. The loaded length
    // stays as it was, so OffsetOf is right again only after the next Load.
    const int32_t d = nIndex - m_nBufLen;
    m_llReadPos += d;
    return m_pSource->Seek(d, 1) == 0;
}

int32_t ScanWindow::Load()
{
    // Asked before anything changes, so a refusal leaves bytes, cursor and position as they were.
    if (m_pfnBeforeLoad && !m_pfnBeforeLoad(m_pBeforeLoadContext))
        return -1;
    const int64_t llLeft = m_llEnd - m_llReadPos;
    // Compared in 64 bits and narrowed only once below the buffer size, so a huge remainder cannot
    // overflow.
    const int32_t nWant = llLeft <= 0 ? 0 : llLeft < m_nBufSize ? int32_t(llLeft) : m_nBufSize;
    const int32_t n = m_pBuffer && nWant > 0 ? int32_t(m_pSource->Read(m_pBuffer, uint32_t(nWant))) : 0;
    m_llReadPos += n;
    m_nBufLen = n;
    m_nBufPos = 0;
    return n;
}

} // namespace pellicor

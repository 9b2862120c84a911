// SPDX-License-Identifier: Zlib
#include "FileEx.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "../platform/Text.h"

namespace pellicor {

size_t WideLength(const WChar *psz)
{
    size_t n = 0;
    while (psz[n])
        ++n;
    return n;
}

// The count includes the terminating zero. Returns null when memory is short; the caller owns the
// copy and frees it with delete[].
WChar *WideDuplicate(const WChar *psz)
{
    size_t n = WideLength(psz) + 1;
    WChar *pCopy = new (std::nothrow) WChar[n];
    if (pCopy)
        std::memcpy(pCopy, psz, n * sizeof(WChar));
    return pCopy;
}

FileEx::FileEx()
    : m_fp(nullptr), m_pszPath(nullptr), m_bIsoMember(0), m_pStreamBuffer(nullptr), m_bReadAtError(false),
      m_nErrorNumber(0)
{
}

FileEx::~FileEx()
{
    Close();
}

// Returns 1 on success and 0 on failure. A null path, an empty mode or a failed allocation also
// gives 0 but leaves the error number at 0, since only a failed stream open is recorded.
int FileEx::Open(const WChar *pszPath, const char *pszMode)
{
    Close();
    m_nErrorNumber = 0;
    if (!pszPath)
        return 0;

    // No stream is opened for such a path: m_fp stays null, so reads and writes move 0 bytes,
    // while Seek and Tell answer 0 and GetSize answers 1.
    if (IsDiscImageMemberPath(pszPath)) {
        WChar *pszCopy = WideDuplicate(pszPath);
        if (!pszCopy)
            return 0;
        m_pszPath = pszCopy;
        m_bIsoMember = 1;
        return 1;
    }

    m_bIsoMember = 0;
    enum { kModeUnits = 512 };
    WChar szMode[kModeUnits];
    std::memset(szMode, 0, sizeof szMode);
    if (pszMode)
        platform::AnsiToWide(pszMode, szMode, kModeUnits - 1);
    if (szMode[0] == 0)
        return 0;

    errno = 0;
    std::FILE *fp = platform::StreamOpenShared(pszPath, szMode);
    if (!fp) {
        RecordError(errno);
        return 0;
    }
    // Copied before any member is set, so a failure here leaves the object closed, with no stream
    // or path held.
    WChar *pszCopy = WideDuplicate(pszPath);
    if (!pszCopy) {
        std::fclose(fp);
        return 0;
    }
    m_fp = fp;
    m_pszPath = pszCopy;
    return 1;
}

// Buffered data may reach the file only in fclose, so a failed write can first show here as -1.
// The error number is kept past the close, until the next Open clears it.
int FileEx::Close()
{
    int nResult = 0;
    if (m_fp) {
        errno = 0;
        nResult = std::fclose(m_fp) == 0 ? 0 : -1;
        if (nResult != 0)
            RecordError(errno);
        m_fp = nullptr;
    }
    // Freed only after fclose, which may still flush from this buffer.
    delete[] m_pStreamBuffer;
    m_pStreamBuffer = nullptr;
    delete[] m_pszPath;
    m_pszPath = nullptr;
    return nResult;
}

int FileEx::Flush()
{
    return m_fp ? std::fflush(m_fp) : 0;
}

uint32_t FileEx::Write(const void *pBuf, uint32_t nLen)
{
    if (!m_fp)
        return 0;
    errno = 0;
    const size_t n = std::fwrite(pBuf, 1, nLen, m_fp);
    if (n < nLen)
        RecordError(errno);
    return static_cast<uint32_t>(n);
}

uint32_t FileEx::Read(void *pBuf, uint32_t nLen)
{
    if (!m_fp)
        return 0;
    // The error indicator then speaks of this read alone.
    std::clearerr(m_fp);
    // Cleared too, or HasError would go on reporting an earlier failed ReadAt.
    m_bReadAtError = false;
    errno = 0;
    const size_t n = std::fread(pBuf, 1, nLen, m_fp);
    if (n < nLen && std::ferror(m_fp))
        RecordError(errno);
    return static_cast<uint32_t>(n);
}

// Measures by seeking to the end, then puts the stream back where it was.
int64_t FileEx::GetSize()
{
    if (m_fp) {
        int64_t llPos = platform::StreamTell64(m_fp);
        platform::StreamSeek64(m_fp, 0, SEEK_END);
        int64_t llSize = platform::StreamTell64(m_fp);
        platform::StreamSeek64(m_fp, llPos, SEEK_SET);
        return llSize;
    }
    return m_bIsoMember ? 1 : 0;
}

int FileEx::Seek(int64_t llOffset, int nOrigin)
{
    if (m_bIsoMember)
        return 0;
    if (!m_fp)
        return -1;
    static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (nOrigin < 0 || nOrigin > 2)
        return -1;
    errno = 0;
    const int nResult = platform::StreamSeek64(m_fp, llOffset, kOrigins[nOrigin]);
    if (nResult != 0)
        RecordError(errno);
    return nResult;
}

int64_t FileEx::Tell()
{
    if (m_bIsoMember)
        return 0;
    if (!m_fp)
        return -1;
    return platform::StreamTell64(m_fp);
}

int FileEx::Reserved(int32_t)
{
    return 0;
}

// Returns 0 both at the end of the file and on a failure; HasError tells them apart, through the
// flag set here from a negative result.
uint32_t FileEx::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset)
{
    if (!m_fp)
        return 0;
    std::clearerr(m_fp);
    errno = 0;
    int64_t n = platform::StreamReadAt(m_fp, pBuf, nLen, llOffset);
    m_bReadAtError = n < 0;
    if (m_bReadAtError)
        RecordError(errno);
    return n < 0 ? 0 : uint32_t(n);
}

int FileEx::HasError()
{
    return m_fp && (m_bReadAtError || std::ferror(m_fp)) ? 1 : 0;
}

int FileEx::IsUnread(int64_t, uint32_t)
{
    return 0;
}

uint32_t FileEx::CopyFrom(int64_t, uint32_t)
{
    return 0;
}

int FileEx::GetErrorNumber()
{
    return m_nErrorNumber;
}

// Call it after Open and before any other use of the stream, as setvbuf requires. A second call
// returns 0, because the stream still uses the first buffer, which is held until Close.
int FileEx::SetStreamBuffer(uint32_t nSize)
{
    if (!m_fp || m_pStreamBuffer)
        return 0;
    char *pBuffer = new (std::nothrow) char[nSize];
    if (!pBuffer)
        return 0;
    if (std::setvbuf(m_fp, pBuffer, _IOFBF, nSize) != 0) {
        delete[] pBuffer;
        return 0;
    }
    m_pStreamBuffer = pBuffer;
    return 1;
}

} // namespace pellicor

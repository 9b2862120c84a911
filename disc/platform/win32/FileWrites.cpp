// SPDX-License-Identifier: Zlib
#include "FileWrites.h"

#include <windows.h>

#include "ReadFully.h"
#include "Wide.h"

namespace pellicor {
namespace disc {

// Makes, fills and removes files and folders through the Windows API, and reads and writes an open
// file at given offsets. Paths arrive in UTF-8 and are widened for each call. RewritableFile
// stores its handle as an integer, turned back here for use, with -1 meaning closed; whole-file
// writes and writes at an offset share one loop.
static HANDLE HandleOf(intptr_t n)
{
    return reinterpret_cast<HANDLE>(n);
}

// Writes all nLen bytes at llOffset of the handle.
static bool WriteFullyAt(HANDLE h, const void *pBuf, uint32_t nLen, int64_t llOffset)
{
    const char *p = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    while (nDone < nLen) {
        // The offset is worked out anew for each pass: if 1000 bytes went in at 2048, the next
        // write starts at 3048.
        OVERLAPPED ov = os::OverlappedAt(uint64_t(llOffset) + nDone);
        DWORD n = 0;
        if (!WriteFile(h, p + nDone, nLen - nDone, &n, &ov) || n == 0)
            return false;
        nDone += n;
    }
    return true;
}

int WriteWholeFile(const std::string &strPath, const std::string &strBytes)
{
    // CREATE_ALWAYS cuts an existing file to nothing, so an empty strBytes needs no write at all.
    const HANDLE h = CreateFileW(WideFromUtf8(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    int nErr = 0;
    if (!strBytes.empty() && !WriteFullyAt(h, strBytes.data(), uint32_t(strBytes.size()), 0))
        nErr = int(GetLastError());
    // A failed close is reported only when the write succeeded, so the first error is the one
    // returned.
    if (!CloseHandle(h) && nErr == 0)
        nErr = int(GetLastError());
    return nErr;
}

int MakeFolder(const std::string &strPath)
{
    const std::wstring strWide = WideFromUtf8(strPath);
    if (CreateDirectoryW(strWide.c_str(), nullptr))
        return 0;
    // Kept before the attribute query can replace it. It is returned unless a folder already
    // stands at the path.
    const DWORD nErr = GetLastError();
    // A drive's root ("C:\") and "C:" itself are there, and cannot be made.
    const DWORD nAttributes = GetFileAttributesW(strWide.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : int(nErr);
}

int MakeTemporaryFolder(const std::string &strPrefix, std::string &strFolder)
{
    wchar_t szTemp[MAX_PATH + 1];
    const DWORD nLen = GetTempPathW(MAX_PATH + 1, szTemp);
    if (nLen == 0 || nLen > MAX_PATH)
        return int(GetLastError());
    // GetTempPathW ends its path with a backslash, so the prefix can follow directly.
    const std::string strTemp = Utf8FromWide(std::wstring(szTemp, nLen));
    // The process and a counter make the name; a taken one costs a try.
    LARGE_INTEGER llCounter;
    QueryPerformanceCounter(&llCounter);
    for (unsigned nTry = 0; nTry < 100; ++nTry) {
        // With process 812 and counter 5000 the name ends in "812-5000", and the next try in
        // "812-5001".
        strFolder = strTemp + strPrefix + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(uint64_t(llCounter.QuadPart) + nTry);
        if (CreateDirectoryW(WideFromUtf8(strFolder).c_str(), nullptr))
            return 0;
        // Only a taken name is worth another try; other errors would meet the next name as well.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return int(GetLastError());
    }
    return ERROR_ALREADY_EXISTS;
}

void RemoveFile(const std::string &strPath)
{
    DeleteFileW(WideFromUtf8(strPath).c_str());
}

void RemoveFolder(const std::string &strPath)
{
    // Removes only an empty folder, so its files must go first.
    RemoveDirectoryW(WideFromUtf8(strPath).c_str());
}

int RewritableFile::Open(const std::string &strPath, bool bWrite)
{
    Close();
    // Others may read the file while it is open here but not write it, and the open fails if
    // someone already has it open for writing.
    const HANDLE h = CreateFileW(WideFromUtf8(strPath).c_str(), GENERIC_READ | (bWrite ? GENERIC_WRITE : 0),
                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_nHandle = reinterpret_cast<intptr_t>(h);
    return 0;
}

void RewritableFile::Close()
{
    // -1 is also the value of INVALID_HANDLE_VALUE, so it cannot clash with an open file's handle.
    if (m_nHandle != -1)
        CloseHandle(HandleOf(m_nHandle));
    m_nHandle = -1;
}

int64_t RewritableFile::Size() const
{
    LARGE_INTEGER size;
    return m_nHandle != -1 && GetFileSizeEx(HandleOf(m_nHandle), &size) ? int64_t(size.QuadPart) : -1;
}

bool RewritableFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) const
{
    int nError = 0;
    // A read cut short by the end of the file counts as failed.
    return os::ReadFullyAt(HandleOf(m_nHandle), pBuf, nLen, llOffset, &nError) == nLen;
}

bool RewritableFile::WriteAt(const void *pBuf, uint32_t nLen, int64_t llOffset) const
{
    return WriteFullyAt(HandleOf(m_nHandle), pBuf, nLen, llOffset);
}

} // namespace disc
} // namespace pellicor

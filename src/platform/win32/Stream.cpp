// SPDX-License-Identifier: Zlib
#include "../Stream.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <windows.h>

#include "ReadFully.h"

namespace pellicor {
namespace platform {

std::FILE *StreamOpenShared(const WChar *pszPath, const WChar *pszMode)
{
    // _SH_DENYNO denies other openers neither reading nor writing.
    return _wfsopen(pszPath, pszMode, _SH_DENYNO);
}

int StreamSeek64(std::FILE *fp, int64_t llOffset, int nOrigin)
{
    // The origins 0, 1 and 2 equal SEEK_SET, SEEK_CUR and SEEK_END, so they pass through
    // unchanged.
    return _fseeki64(fp, llOffset, nOrigin) == 0 ? 0 : -1;
}

int64_t StreamTell64(std::FILE *fp)
{
    return _ftelli64(fp);
}

int64_t StreamReadAt(std::FILE *fp, void *pBuf, uint32_t nLen, int64_t llOffset)
{
    // The handle still belongs to the stream and must not be closed here.
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp)));
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    int nError = 0;
    const uint32_t nDone = os::ReadFullyAt(h, pBuf, nLen, llOffset, &nError);
    // An error discards the count even if some bytes were read. Widening to 64 bits keeps counts
    // of 2^31 and more from turning negative.
    return nError == 0 ? int64_t(nDone) : -1;
}

// Identity is the volume serial number and the file index; opening for no
// access at all with every share flag disturbs no other opener.
static bool GetIdentity(const WChar *pszPath, BY_HANDLE_FILE_INFORMATION *pInfo)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, so directories can be
    // compared too. OPEN_EXISTING keeps the test from creating a file.
    HANDLE h = CreateFileW(pszPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL bOk = GetFileInformationByHandle(h, pInfo);
    CloseHandle(h);
    return bOk != 0;
}

bool PathsNameSameFile(const WChar *pszPathA, const WChar *pszPathB)
{
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!GetIdentity(pszPathA, &a) || !GetIdentity(pszPathB, &b))
        return false;
    // A file index is unique only within its volume, hence the serial number as well; the 64-bit
    // index comes in two halves.
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace platform
} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// The positional read of every part of the tree on Windows: the engine's
// streams and the command's input files. Header-only and tied to nothing
// but the OS, so that each of them uses it without linking another.
#ifndef PELLICOR_OS_WIN32_READFULLY_H
#define PELLICOR_OS_WIN32_READFULLY_H

#include <cstdint>
#include <windows.h>

namespace pellicor {
namespace os {

// What a read or a write at llOffset of a handle passes, so that it goes
// at that offset whatever the handle's position.
inline OVERLAPPED OverlappedAt(uint64_t llOffset)
{
    OVERLAPPED ov = {};
    ov.Offset = DWORD(llOffset);
    ov.OffsetHigh = DWORD(llOffset >> 32);
    return ov;
}

// Reads nLen bytes at llOffset of the handle, reading again after a short
// read, until it has them all, the file ends or a read fails. The offset
// goes with each read, so that readers on other threads share no position.
// The bytes read; *pnError is 0 when they are all there or the file ended,
// and the system error code when a read failed.
inline uint32_t ReadFullyAt(HANDLE hFile, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    char *p = static_cast<char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        OVERLAPPED ov = OverlappedAt(uint64_t(llOffset) + nDone);
        DWORD n = 0;
        if (!ReadFile(hFile, p + nDone, nLen - nDone, &n, &ov)) {
            const DWORD nErr = GetLastError();
            if (nErr != ERROR_HANDLE_EOF)
                *pnError = int(nErr);
            break;
        }
        if (n == 0)
            break;
        nDone += n;
    }
    return nDone;
}

} // namespace os
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The positional read of every part of the tree on POSIX: the engine's
// streams, the command's input files and the disc component's joined files.
// Header-only and tied to nothing but the OS, so that each of them uses it
// without linking another.
#ifndef PELLICOR_OS_POSIX_READFULLY_H
#define PELLICOR_OS_POSIX_READFULLY_H

#include <cerrno>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace pellicor {
namespace os {

static_assert(sizeof(off_t) == 8, "64-bit file offsets required");

// Reads nLen bytes at llOffset of the descriptor, reading again after a
// signal or a short read, until it has them all, the file ends or a read
// fails; the descriptor's position plays no part. The bytes read; *pnError
// is 0 when they are all there or the file ended, and the error number when
// a read failed.
inline uint32_t ReadFullyAt(int nFd, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    char *p = static_cast<char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        const ssize_t n = pread(nFd, p + nDone, nLen - nDone, off_t(llOffset + nDone));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pnError = errno;
            break;
        }
        if (n == 0)
            break;
        nDone += uint32_t(n);
    }
    return nDone;
}

} // namespace os
} // namespace pellicor

#endif

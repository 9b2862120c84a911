// SPDX-License-Identifier: Zlib
#include "ReadFully.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace pellicor {
namespace disc {

// Repeats pread from where the last one stopped, so a short read is not mistaken for the end of
// the file.
uint32_t ReadFullyAt(int nFd, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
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
            // Bytes read before the failure are still counted in the result, beside the error
            // number.
            break;
        }
        if (n == 0)
            break;
        nDone += uint32_t(n);
    }
    return nDone;
}

} // namespace disc
} // namespace pellicor

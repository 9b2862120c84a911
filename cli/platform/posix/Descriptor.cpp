// SPDX-License-Identifier: Zlib
#include "platform/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

bool IsWritableDescriptor(int nFd)
{
    const int nFlags = nFd >= 0 ? fcntl(nFd, F_GETFL) : -1;
    return nFlags >= 0 && (nFlags & O_ACCMODE) != O_RDONLY;
}

size_t WriteSome(int nFd, const char *p, size_t nLen)
{
    for (;;) {
        const ssize_t n = write(nFd, p, nLen);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? size_t(n) : 0;
    }
}

bool IsReaderGone(int nFd, int nErr)
{
    if (nErr == EPIPE)
        return true;
    // The write end of a pipe polls POLLERR once no reader is left.
    struct pollfd pfd = {nFd, 0, 0};
    return poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLERR) != 0;
}

} // namespace cli
} // namespace pellicor

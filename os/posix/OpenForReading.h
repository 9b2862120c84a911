/* SPDX-License-Identifier: Zlib */
// How every part of the tree opens a file it only reads on POSIX: the
// command's sources and the disc component's files, images and drives.
// Header-only and tied to nothing but the OS.
#ifndef PELLICOR_OS_POSIX_OPENFORREADING_H
#define PELLICOR_OS_POSIX_OPENFORREADING_H

#include <cerrno>
#include <fcntl.h>

namespace pellicor {
namespace os {

// The descriptor, or -1 with *pnError set. Not blocking: a FIFO without a
// writer would hold the open for ever, and the callers refuse it by its
// kind anyway. A folder opens too, to be told apart the same way.
inline int OpenForReading(const char *pszPath, int *pnError)
{
    const int nFd = open(pszPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    *pnError = nFd < 0 ? errno : 0;
    return nFd;
}

} // namespace os
} // namespace pellicor

#endif

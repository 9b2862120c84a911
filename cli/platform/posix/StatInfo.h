/* SPDX-License-Identifier: Zlib */
// A file's status as the command's PathInfo.
#ifndef PELLICOR_CLI_PLATFORM_POSIX_STATINFO_H
#define PELLICOR_CLI_PLATFORM_POSIX_STATINFO_H

#include <sys/stat.h>

#include "platform/FileSystem.h"

namespace pellicor {
namespace cli {

// Translates a stat result the caller already holds, so it makes no system call and reports no
// error.
inline PathInfo StatInfo(const struct stat &st)
{
    PathInfo info;
    info.bFolder = S_ISDIR(st.st_mode);
    info.bRegular = S_ISREG(st.st_mode);
    // A block device gets nullptr here while bRegular stays false.
    info.pszReadOnce = S_ISFIFO(st.st_mode)   ? "a pipe"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : nullptr;
    info.llSize = int64_t(st.st_size);
    // Nanoseconds since the epoch, widened before multiplying: 2 s and 5 ns give 2000000005.
    info.llModified = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    info.id.llVolume = uint64_t(st.st_dev);
    info.id.llIndex = uint64_t(st.st_ino);
    return info;
}

} // namespace cli
} // namespace pellicor

#endif

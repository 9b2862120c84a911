/* SPDX-License-Identifier: Zlib */
// A file's kind as its status's mode tells it.
#ifndef PELLICOR_DISC_PLATFORM_POSIX_MODEKIND_H
#define PELLICOR_DISC_PLATFORM_POSIX_MODEKIND_H

#include <sys/stat.h>

#include "PathKind.h"

namespace pellicor {
namespace disc {

inline PathKind KindOfMode(mode_t nMode)
{
    return S_ISDIR(nMode) ? PATH_FOLDER : S_ISREG(nMode) ? PATH_FILE : S_ISBLK(nMode) ? PATH_DEVICE : PATH_OTHER;
}

} // namespace disc
} // namespace pellicor

#endif

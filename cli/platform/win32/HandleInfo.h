/* SPDX-License-Identifier: Zlib */
// The handles of the command's open files: the HANDLE a file object holds
// as a number, and what it leads to as the command's PathInfo.
#ifndef PELLICOR_CLI_PLATFORM_WIN32_HANDLEINFO_H
#define PELLICOR_CLI_PLATFORM_WIN32_HANDLEINFO_H

#include <cstdint>
#include <windows.h>

#include "platform/FileSystem.h"

namespace pellicor {
namespace cli {

inline HANDLE AsHandle(intptr_t nHandle)
{
    return reinterpret_cast<HANDLE>(nHandle);
}

// 0, or the error number.
int HandleInfo(HANDLE hFile, PathInfo &info);

} // namespace cli
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "../Environment.h"

#include <cstring>
#include <windows.h>

namespace pellicor {
namespace platform {

bool EnvironmentIs(const char *pszName, const char *pszValue)
{
    char aValue[64];
    const DWORD n = GetEnvironmentVariableA(pszName, aValue, sizeof aValue);
    // A result of 64 or more is the size needed, with the value not stored; 0 means unset, empty
    // or failed.
    return n > 0 && n < sizeof aValue && std::strcmp(aValue, pszValue) == 0;
}

} // namespace platform
} // namespace pellicor

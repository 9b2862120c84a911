// SPDX-License-Identifier: Zlib
#include "../Environment.h"

#include <cstdlib>
#include <cstring>

namespace pellicor {
namespace platform {

bool EnvironmentIs(const char *pszName, const char *pszValue)
{
    const char *psz = std::getenv(pszName);
    // getenv returns null for an unset variable, which strcmp must not be given, so it is tested
    // first.
    return psz && std::strcmp(psz, pszValue) == 0;
}

} // namespace platform
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include <cstring>

#include "../platform/Text.h"
#include "FileEx.h"

namespace pellicor {

bool IsIsoMemberPath(const WChar *pszSuffix)
{
    // Only the first 32 units take part; the output allows two bytes per
    // unit plus two, all zero-filled so that a short text ends early.
    enum { kMaxUnits = 32, kMaxBytes = 2 * kMaxUnits + 2 };
    int nUnits = static_cast<int>(WideLength(pszSuffix));
    if (nUnits > kMaxUnits)
        nUnits = kMaxUnits;
    char szAnsi[kMaxBytes + 1];
    std::memset(szAnsi, 0, sizeof szAnsi);
    platform::WideToAnsi(pszSuffix, nUnits, szAnsi, 2 * nUnits + 2);
    if (std::strlen(szAnsi) < 5)
        return false;
    return platform::AsciiStrnicmp(szAnsi, ".iso:", 5) == 0;
}

bool IsDiscImageMemberPath(const WChar *pszPath)
{
    const WChar *pszLastDot = nullptr;
    for (const WChar *p = pszPath; *p; ++p)
        if (*p == '.')
            pszLastDot = p;
    return pszLastDot && IsIsoMemberPath(pszLastDot);
}

} // namespace pellicor

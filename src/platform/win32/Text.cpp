// SPDX-License-Identifier: Zlib
#include "../Text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string.h>
#include <windows.h>

namespace pellicor {
namespace platform {

int WideToAnsi(const WChar *pszSrc, int nSrcUnits, char *pDst, int nDstBytes)
{
    // With an explicit length no terminator is added. nDstBytes must not be 0: the call would then
    // return the size needed and write nothing.
    return WideCharToMultiByte(CP_ACP, 0, pszSrc, nSrcUnits, pDst, nDstBytes, NULL, NULL);
}

int AnsiToWide(const char *pszSrc, WChar *pDst, int nDstUnits)
{
    // The length -1 makes the call convert up to and including the terminator; output that does
    // not fit gives 0.
    return MultiByteToWideChar(CP_ACP, 0, pszSrc, -1, pDst, nDstUnits);
}

int AsciiStrnicmp(const char *pszA, const char *pszB, size_t nCount)
{
    return _strnicmp(pszA, pszB, nCount);
}

} // namespace platform
} // namespace pellicor

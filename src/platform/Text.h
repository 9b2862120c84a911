/* SPDX-License-Identifier: Zlib */
// Code-page conversion and comparison. The "ANSI code page" is the system's
// on Windows and UTF-8 on POSIX.
#ifndef PELLICOR_PLATFORM_TEXT_H
#define PELLICOR_PLATFORM_TEXT_H

#include <cstddef>

#include "Stream.h"

namespace pellicor {
namespace platform {

// Converts nSrcUnits UTF-16 units to the ANSI code page into at most
// nDstBytes bytes; a character the code page lacks becomes its default
// character. Returns the bytes written, 0 on failure. Never writes past
// nDstBytes and does not terminate the output.
int WideToAnsi(const WChar *pszSrc, int nSrcUnits, char *pDst, int nDstBytes);
// Converts a NUL-terminated ANSI string, terminator included, into at most
// nDstUnits UTF-16 units. Returns the units written, 0 on failure.
int AnsiToWide(const char *pszSrc, WChar *pDst, int nDstUnits);
// Compares at most nCount bytes, folding the ASCII letters A to Z only.
int AsciiStrnicmp(const char *pszA, const char *pszB, size_t nCount);

} // namespace platform
} // namespace pellicor

#endif

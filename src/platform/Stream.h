/* SPDX-License-Identifier: Zlib */
// Byte streams of the C run-time opened by UTF-16 path, with 64-bit offsets.
#ifndef PELLICOR_PLATFORM_STREAM_H
#define PELLICOR_PLATFORM_STREAM_H

#include <cstdint>
#include <cstdio>

#include "pellicor.h"

namespace pellicor {
namespace platform {

typedef pellicor_char16 WChar;

// Opens pszPath with the stream mode pszMode, letting every other opener
// read and write the file meanwhile. NULL on failure, also for a directory
// and for a path that is not valid UTF-16.
std::FILE *StreamOpenShared(const WChar *pszPath, const WChar *pszMode);
// 0 on success, -1 on failure; origin 0 start, 1 current, 2 end.
int StreamSeek64(std::FILE *fp, int64_t llOffset, int nOrigin);
// -1 on failure.
int64_t StreamTell64(std::FILE *fp);
// Reads up to nLen bytes at llOffset straight from the file, below the
// stream's buffer, which it leaves alone (the stream's position may move:
// seek the stream to an absolute offset afterwards). The count read, short
// only at the end of the file, or -1 on an error.
int64_t StreamReadAt(std::FILE *fp, void *pBuf, uint32_t nLen, int64_t llOffset);
// True when both paths name one existing file (the same device and file
// number, whatever the spelling, also through a hard link).
bool PathsNameSameFile(const WChar *pszPathA, const WChar *pszPathB);

} // namespace platform
} // namespace pellicor

#endif

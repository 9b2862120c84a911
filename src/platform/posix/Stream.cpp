// SPDX-License-Identifier: Zlib
#include "../Stream.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>

#include "ReadFully.h"
#include "Utf8.h"

namespace pellicor {
namespace platform {

// Strict: a path that is not valid UTF-16 names no file.
static bool PathToUtf8(const WChar *pszPath, std::string *pOut)
{
    int nUnits = 0;
    while (pszPath[nUnits])
        ++nUnits;
    pOut->clear();
    pOut->reserve(static_cast<size_t>(nUnits) * 3);
    int i = 0;
    while (i < nUnits) {
        int32_t c = NextCodePoint(pszPath, nUnits, &i);
        if (c < 0)
            return false;
        char bytes[4];
        pOut->append(bytes, static_cast<size_t>(EncodeUtf8(static_cast<uint32_t>(c), bytes)));
    }
    return true;
}

std::FILE *StreamOpenShared(const WChar *pszPath, const WChar *pszMode)
{
    try {
        std::string path, mode;
        if (!PathToUtf8(pszPath, &path) || !PathToUtf8(pszMode, &mode)) {
            errno = EILSEQ;
            return nullptr;
        }
        // POSIX streams take no share locks: other openers can always read
        // and write the file.
        std::FILE *fp = std::fopen(path.c_str(), mode.c_str());
        if (!fp)
            return nullptr;
        // Directories open as streams here but not on Windows; refuse them
        // alike.
        struct stat st;
        if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(fp);
            errno = EISDIR;
            return nullptr;
        }
        // The engine reads its source from front to back: a wider read-ahead
        // lets the disk work while the search scans. Only a hint.
        if (mode[0] == 'r' && mode.find('+') == std::string::npos)
            (void)posix_fadvise(fileno(fp), 0, 0, POSIX_FADV_SEQUENTIAL);
        return fp;
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return nullptr;
    }
}

int StreamSeek64(std::FILE *fp, int64_t llOffset, int nOrigin)
{
    static_assert(sizeof(off_t) == 8, "64-bit file offsets required");
    return fseeko(fp, static_cast<off_t>(llOffset), nOrigin) == 0 ? 0 : -1;
}

int64_t StreamTell64(std::FILE *fp)
{
    return static_cast<int64_t>(ftello(fp));
}

int64_t StreamReadAt(std::FILE *fp, void *pBuf, uint32_t nLen, int64_t llOffset)
{
    int nError = 0;
    const uint32_t nDone = os::ReadFullyAt(fileno(fp), pBuf, nLen, llOffset, &nError);
    if (nError == 0)
        return nDone;
    errno = nError;
    return -1;
}

bool PathsNameSameFile(const WChar *pszPathA, const WChar *pszPathB)
{
    try {
        std::string a, b;
        if (!PathToUtf8(pszPathA, &a) || !PathToUtf8(pszPathB, &b))
            return false;
        struct stat stA, stB;
        if (stat(a.c_str(), &stA) != 0 || stat(b.c_str(), &stB) != 0)
            return false;
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace platform
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "FileWrites.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Isolated.h"
#include "ReadFully.h"

namespace pellicor {
namespace disc {

// Makes, fills and removes files and folders through POSIX calls, and reads and writes an open
// file at given offsets. The functions that make things return 0 or errno; the two removals drop
// their result. RewritableFile keeps one descriptor, -1 while closed, which its other methods use
// after Open.
int WriteWholeFile(const std::string &strPath, const std::string &strBytes)
{
    const int nFd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nFd < 0)
        return errno;
    const bool bWritten = WriteAll(nFd, strBytes.data(), strBytes.size());
    // errno is kept before close can change it. A failed close counts too, as some file systems
    // report a late write error only there.
    int nErr = bWritten ? 0 : errno;
    if (close(nFd) != 0 && nErr == 0)
        nErr = errno;
    return nErr;
}

int MakeFolder(const std::string &strPath)
{
    if (mkdir(strPath.c_str(), 0755) == 0)
        return 0;
    // Saved because stat may overwrite errno. EEXIST also comes from a plain file of that name,
    // hence the folder test.
    const int nErr = errno;
    struct stat st;
    return nErr == EEXIST && stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : nErr;
}

int MakeTemporaryFolder(const std::string &strPrefix, std::string &strFolder)
{
    const char *pszTmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in the string's own buffer, so
    // strFolder then holds the real path.
    strFolder = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/" + strPrefix + "XXXXXX";
    return mkdtemp(&strFolder[0]) ? 0 : errno;
}

void RemoveFile(const std::string &strPath)
{
    unlink(strPath.c_str());
}

void RemoveFolder(const std::string &strPath)
{
    rmdir(strPath.c_str());
}

int RewritableFile::Open(const std::string &strPath, bool bWrite)
{
    // Reopening would otherwise leak the earlier descriptor.
    Close();
    const int nFd = open(strPath.c_str(), (bWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (nFd < 0)
        return errno;
    m_nHandle = nFd;
    return 0;
}

void RewritableFile::Close()
{
    if (m_nHandle >= 0)
        close(int(m_nHandle));
    m_nHandle = -1;
}

int64_t RewritableFile::Size() const
{
    struct stat st;
    return m_nHandle >= 0 && fstat(int(m_nHandle), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool RewritableFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) const
{
    int nError = 0;
    return os::ReadFullyAt(int(m_nHandle), pBuf, nLen, llOffset, &nError) == nLen;
}

bool RewritableFile::WriteAt(const void *pBuf, uint32_t nLen, int64_t llOffset) const
{
    const char *p = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    while (nDone < nLen) {
        const ssize_t n = pwrite(int(m_nHandle), p + nDone, nLen - nDone, off_t(llOffset + nDone));
        // An interrupted write is tried again at the same offset; a partial one moves both pointer
        // and offset on by n.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += uint32_t(n);
    }
    return true;
}

} // namespace disc
} // namespace pellicor

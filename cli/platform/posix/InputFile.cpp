// SPDX-License-Identifier: Zlib
#include "platform/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "StatInfo.h"

namespace pellicor {
namespace cli {

int InputFile::Open(const std::string &strPath)
{
    Close();
    // Not blocking: a FIFO without a writer would hold the open for ever,
    // and the command refuses it anyway.
    const int nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0)
        return errno;
    m_nHandle = nFd;
    return 0;
}

int InputFile::Examine(PathInfo &info) const
{
    struct stat st;
    if (fstat(int(m_nHandle), &st) != 0)
        return errno;
    info = StatInfo(st);
    return 0;
}

uint32_t InputFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const
{
    char *p = static_cast<char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        const ssize_t n = pread(int(m_nHandle), p + nDone, nLen - nDone, off_t(llOffset + nDone));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pnError = errno;
            break;
        }
        if (n == 0)
            break;
        nDone += uint32_t(n);
    }
    return nDone;
}

int64_t InputFile::End() const
{
    // Reads are positional, so the descriptor's position plays no part.
    const off_t llEnd = lseek(int(m_nHandle), 0, SEEK_END);
    return llEnd < 0 ? -1 : int64_t(llEnd);
}

void InputFile::Close()
{
    if (m_nHandle >= 0)
        close(int(m_nHandle));
    m_nHandle = -1;
}

} // namespace cli
} // namespace pellicor

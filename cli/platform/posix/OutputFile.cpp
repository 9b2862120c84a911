// SPDX-License-Identifier: Zlib
#include "platform/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

int OutputFile::Create(const std::string &strPath)
{
    Close();
    const int nFd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (nFd < 0)
        return errno;
    m_nHandle = nFd;
    return 0;
}

uint32_t OutputFile::Write(const void *pBuf, uint32_t nLen, int *pnError)
{
    const char *p = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        const ssize_t n = write(int(m_nHandle), p + nDone, nLen - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pnError = errno;
            break;
        }
        nDone += uint32_t(n);
    }
    return nDone;
}

int OutputFile::Sync()
{
    return m_nHandle >= 0 && fsync(int(m_nHandle)) != 0 ? errno : 0;
}

int OutputFile::Close()
{
    if (m_nHandle < 0)
        return 0;
    const int nResult = close(int(m_nHandle));
    m_nHandle = -1;
    return nResult != 0 && errno != EINTR ? errno : 0;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "platform/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "OpenForReading.h"
#include "ReadFully.h"
#include "StatInfo.h"

namespace pellicor {
namespace cli {

// Keeps one descriptor in m_nHandle, which the other methods hand to the system calls, so they
// need a successful Open first. Open closes whatever was held before, which lets one object serve
// several files in turn.
int InputFile::Open(const std::string &strPath)
{
    Close();
    int nError = 0;
    m_nHandle = os::OpenForReading(strPath.c_str(), &nError);
    return nError;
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
    return os::ReadFullyAt(int(m_nHandle), pBuf, nLen, llOffset, pnError);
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
    // Marks it closed, so that a second Close, as from the destructor, cannot close a number since
    // given to another file.
    m_nHandle = -1;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "ReadOnlyFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "ModeKind.h"
#include "OpenForReading.h"
#include "ReadFully.h"

namespace pellicor {
namespace disc {

// Reads a file or device through one descriptor, -1 while closed, which Open replaces after
// closing any earlier one. Kind and Size ask the open descriptor, not the path, so a later rename
// does not change their answer.
int ReadOnlyFile::Open(const std::string &strPath)
{
    Close();
    int nError = 0;
    m_nHandle = os::OpenForReading(strPath.c_str(), &nError);
    return nError;
}

void ReadOnlyFile::Close()
{
    if (m_nHandle >= 0)
        close(int(m_nHandle));
    m_nHandle = -1;
    m_bDevice = false;
}

PathKind ReadOnlyFile::Kind() const
{
    struct stat st;
    // A closed file and a failed fstat both end up as PATH_OTHER.
    if (m_nHandle < 0 || fstat(int(m_nHandle), &st) != 0)
        return PATH_OTHER;
    return KindOfMode(st.st_mode);
}

int64_t ReadOnlyFile::Size() const
{
    // Size leaves the descriptor's file position at the end.
    if (m_nHandle < 0)
        return -1;
    // A block device's status holds no length; its end does.
    const off_t llEnd = lseek(int(m_nHandle), 0, SEEK_END);
    return llEnd < 0 ? -1 : int64_t(llEnd);
}

uint32_t ReadOnlyFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const
{
    return os::ReadFullyAt(int(m_nHandle), pBuf, nLen, llOffset, pnError);
}

} // namespace disc
} // namespace pellicor

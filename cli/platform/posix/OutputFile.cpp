// SPDX-License-Identifier: Zlib
#include "platform/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
    m_nCopyWay = -1;
    m_bReserved = false;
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

// File systems whose copy between two files of theirs shares the extents
// rather than copying bytes. Elsewhere the kernel copies through the page
// cache, which here takes longer than the write from memory it would save.
static bool SharesExtents(int nSource, int nTarget)
{
    const long kBtrfs = 0x9123683E, kXfs = 0x58465342;
    struct stat stSource, stTarget;
    struct statfs fs;
    if (fstat(nSource, &stSource) != 0 || fstat(nTarget, &stTarget) != 0 || stSource.st_dev != stTarget.st_dev ||
        fstatfs(nTarget, &fs) != 0)
        return false;
    return long(fs.f_type) == kBtrfs || long(fs.f_type) == kXfs;
}

uint32_t OutputFile::CopyFrom(const InputFile &source, int64_t llOffset, uint32_t nLen, int *pnError)
{
    uint32_t nDone = 0;
    *pnError = 0;
    if (m_nCopyWay < 0)
        m_nCopyWay = SharesExtents(int(source.m_nHandle), int(m_nHandle)) ? 1 : 0;
    if (m_nCopyWay == 0)
        return 0;
    loff_t llIn = llOffset;
    while (nDone < nLen) {
        // From the source's offset to the target's own position, as write
        // leaves it.
        const ssize_t n = copy_file_range(int(source.m_nHandle), &llIn, int(m_nHandle), nullptr, nLen - nDone, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kinds of file, file systems or kernels that do not copy: the
            // caller writes instead. Anything else is the write failing.
            const int e = errno;
            if (e != EXDEV && e != EINVAL && e != ENOSYS && e != EOPNOTSUPP && e != EBADF && e != ETXTBSY && e != EPERM)
                *pnError = e;
            break;
        }
        if (n == 0)
            break; // the source is shorter than it was: the caller writes what it read
        nDone += uint32_t(n);
    }
    return nDone;
}

void OutputFile::Reserve(int64_t llBytes, const InputFile *pShareWith)
{
    if (m_nHandle < 0 || llBytes <= 0)
        return;
    // Settles CopyFrom's way too: the source it will copy from is this one.
    if (pShareWith) {
        m_nCopyWay = SharesExtents(int(pShareWith->m_nHandle), int(m_nHandle)) ? 1 : 0;
        if (m_nCopyWay == 1)
            return;
    }
    // The size stays what is written: a run cut short leaves no zeros past
    // its last pack.
    m_bReserved = fallocate(int(m_nHandle), FALLOC_FL_KEEP_SIZE, 0, off_t(llBytes)) == 0;
}

int OutputFile::Sync()
{
    return m_nHandle >= 0 && fsync(int(m_nHandle)) != 0 ? errno : 0;
}

int OutputFile::Close()
{
    if (m_nHandle < 0)
        return 0;
    // Room set aside and not written goes back: cut at the file's own size.
    struct stat st;
    if (m_bReserved && fstat(int(m_nHandle), &st) == 0 && ftruncate(int(m_nHandle), st.st_size) != 0) {
        // The room stays taken until the file goes; its bytes are whole.
    }
    m_bReserved = false;
    const int nResult = close(int(m_nHandle));
    m_nHandle = -1;
    return nResult != 0 && errno != EINTR ? errno : 0;
}

} // namespace cli
} // namespace pellicor

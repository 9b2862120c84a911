// SPDX-License-Identifier: Zlib
#include "VobSectors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrorText.h"
#include "ReadFully.h"

namespace pellicor {
namespace disc {

static const int64_t kSector = 2048;

PartFileSectors::~PartFileSectors()
{
    Close();
}

void PartFileSectors::Close()
{
    for (const PartFile &p : m_vParts)
        close(p.nFd);
    m_vParts.clear();
    m_llSectors = 0;
}

bool PartFileSectors::Open(const std::vector<std::string> &vPaths, bool bWrite, std::string &strError)
{
    Close();
    for (const std::string &strPath : vPaths) {
        const int nFd = open(strPath.c_str(), (bWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        struct stat st;
        if (nFd < 0 || fstat(nFd, &st) != 0) {
            strError = "cannot open " + strPath + ": " + ErrorText(errno);
            if (nFd >= 0)
                close(nFd);
            Close();
            return false;
        }
        m_vParts.push_back(PartFile{nFd, m_llSectors, int64_t(st.st_size) / kSector});
        m_llSectors += m_vParts.back().llCount;
    }
    return true;
}

const PartFileSectors::PartFile *PartFileSectors::Find(int64_t llSector) const
{
    for (const PartFile &p : m_vParts)
        if (llSector >= p.llFirst && llSector < p.llFirst + p.llCount)
            return &p;
    return nullptr;
}

bool PartFileSectors::Read(int64_t llSector, uint8_t *pSector)
{
    const PartFile *p = Find(llSector);
    int nError = 0;
    return p && os::ReadFullyAt(p->nFd, pSector, uint32_t(kSector), (llSector - p->llFirst) * kSector, &nError) ==
                    uint32_t(kSector);
}

bool PartFileSectors::Write(int64_t llSector, const uint8_t *pSector)
{
    const PartFile *p = Find(llSector);
    if (!p)
        return false;
    size_t nDone = 0;
    while (nDone < size_t(kSector)) {
        const ssize_t n = pwrite(p->nFd, pSector + nDone, size_t(kSector) - nDone,
                                 off_t((llSector - p->llFirst) * kSector + int64_t(nDone)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += size_t(n);
    }
    return true;
}

SourceSectors::SourceSectors(const PellicorExtSource &ops) : m_ops(ops)
{
    m_llSectors = ops.pfnSize(ops.pContext) / kSector;
}

bool SourceSectors::Read(int64_t llSector, uint8_t *pSector)
{
    if (llSector < 0 || llSector >= m_llSectors)
        return false;
    int nError = 0;
    uint32_t nDone = 0;
    while (nDone < uint32_t(kSector)) {
        const uint32_t n = m_ops.pfnReadAt(m_ops.pContext, pSector + nDone, uint32_t(kSector) - nDone,
                                           llSector * kSector + nDone, &nError);
        if (n == 0 || nError != 0)
            return false;
        nDone += n;
    }
    return true;
}

} // namespace disc
} // namespace pellicor

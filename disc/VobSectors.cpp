// SPDX-License-Identifier: Zlib
#include "VobSectors.h"

#include "ErrorText.h"

namespace pellicor {
namespace disc {

// Presents a VOB stream as numbered 2048-byte sectors, over either joined part files or a source's
// callbacks. Opening the part store lays its files end to end; each read or write then finds the
// part holding the sector and turns the number into a byte offset within that part. The source
// store takes its length once, when built.
static const int64_t kSector = 2048;

PartFileSectors::~PartFileSectors()
{
    Close();
}

void PartFileSectors::Close()
{
    m_vParts.clear();
    m_llSectors = 0;
}

bool PartFileSectors::Open(const std::vector<std::string> &vPaths, bool bWrite, std::string &strError)
{
    Close();
    for (const std::string &strPath : vPaths) {
        std::unique_ptr<RewritableFile> pFile(new RewritableFile);
        const int nErr = pFile->Open(strPath, bWrite);
        const int64_t llSize = nErr == 0 ? pFile->Size() : -1;
        if (llSize < 0) {
            strError = "cannot open " + strPath + ": " + ErrorText(nErr);
            // Drops the parts opened so far, so a failed Open leaves an empty store.
            Close();
            return false;
        }
        // Each part begins at the running total: parts of 5 and 3 sectors cover 0 to 4 and 5 to 7.
        m_vParts.push_back(PartFile{std::move(pFile), m_llSectors, llSize / kSector});
        m_llSectors += m_vParts.back().llCount;
    }
    return true;
}

// Null for a negative number or one past the end, which makes Read and Write return false. An
// empty part matches no sector.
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
    return p && p->pFile->ReadAt(pSector, uint32_t(kSector), (llSector - p->llFirst) * kSector);
}

bool PartFileSectors::Write(int64_t llSector, const uint8_t *pSector)
{
    const PartFile *p = Find(llSector);
    return p && p->pFile->WriteAt(pSector, uint32_t(kSector), (llSector - p->llFirst) * kSector);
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
    // A short read goes on where it stopped: after 512 bytes it asks for 1536 more. Zero bytes
    // must count as failure, or the loop would not end.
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

// SPDX-License-Identifier: Zlib
#include "DiscTitleSource.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/PathKind.h"

namespace pellicor {
namespace disc {

static const int64_t kBlock = DVD_VIDEO_LB_LEN;
// The library takes block offsets as int: 2^31 blocks are 4 TiB, far past
// any disc.
static const int64_t kMaxBlocks = INT_MAX;

DiscTitleSource::~DiscTitleSource()
{
    Close();
}

void DiscTitleSource::Close()
{
    // The file goes before the reader it was opened from, which the library needs to be still open
    // here.
    if (m_pFile)
        DVDCloseFile(m_pFile);
    m_pFile = nullptr;
    m_pDvd.reset();
}

bool DiscTitleSource::Open(std::string &strError)
{
    Close();
    m_pDvd = OpenDvdReader(m_strPath);
    if (m_pDvd)
        m_pFile = DVDOpenFile(m_pDvd.get(), m_nTitleSet, m_bMenu ? DVD_READ_MENU_VOBS : DVD_READ_TITLE_VOBS);
    if (!m_pFile) {
        strError = "cannot open " + m_strName + " on " + m_strPath + " for reading";
        Close();
        return false;
    }
    // The library counts in blocks and gives a negative number on failure, which is taken as size
    // 0. The smaller of its size and the readable size given by the caller wins, so reads stop
    // before a gap in the parts or the image's end.
    const ssize_t nBlocks = DVDFileSize(m_pFile);
    const int64_t llShown = nBlocks < 0 ? 0 : int64_t(std::min<int64_t>(nBlocks, kMaxBlocks)) * kBlock;
    m_llSize = std::min(llShown, m_llReadable);
    try {
        // Allocated once here, so that ReadAt can copy partial blocks without allocating.
        m_vBlock.resize(size_t(kBlock));
    } catch (...) {
        strError = "out of memory opening " + m_strName;
        Close();
        return false;
    }
    return true;
}

PellicorExtSource DiscTitleSource::Ops()
{
    PellicorExtSource ops = {};
    ops.pContext = this;
    ops.pfnReadAt = &DiscTitleSource::ReadAt;
    ops.pfnSize = &DiscTitleSource::MeasureSize;
    return ops;
}

// Reads nCount whole blocks into p, going on after a short read from where it stopped. A result of
// 0 counts as failure, or the loop would never end. The cast to int holds because Open limits the
// size to kMaxBlocks blocks.
bool DiscTitleSource::ReadBlocks(int64_t llBlock, size_t nCount, unsigned char *p)
{
    while (nCount > 0) {
        // The library reads at most this many blocks at a time well.
        const size_t nStep = std::min<size_t>(nCount, 1024);
        const ssize_t n = DVDReadBlocks(m_pFile, int(llBlock), nStep, p);
        if (n <= 0)
            return false;
        llBlock += n;
        nCount -= size_t(n);
        p += size_t(n) * size_t(kBlock);
    }
    return true;
}

// An offset at or past the end gives 0 bytes with no error, as does a source that is not open.
// Reads of one object share m_vBlock, so they must not overlap in time.
uint32_t DiscTitleSource::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    DiscTitleSource *p = static_cast<DiscTitleSource *>(pThis);
    unsigned char *pOut = static_cast<unsigned char *>(pBuf);
    *pnError = 0;
    if (!p->m_pFile || llOffset < 0 || llOffset >= p->m_llSize)
        return 0;
    // For 5000 bytes at 3000 the end is 8000: 1096 bytes come from block 1 through the buffer,
    // block 2 goes straight to the caller, and the last 1856 come from block 3 through the buffer.
    const int64_t llEnd = std::min<int64_t>(llOffset + nLen, p->m_llSize);
    int64_t llPos = llOffset;
    // A block the read begins or ends inside comes through the block buffer;
    // the whole blocks between go straight into the caller's.
    while (llPos < llEnd) {
        const int64_t llBlock = llPos / kBlock;
        const int64_t llInBlock = llPos % kBlock;
        if (llInBlock == 0 && llEnd - llPos >= kBlock) {
            const size_t nCount = size_t((llEnd - llPos) / kBlock);
            // On failure llPos stays at the start of this run, so blocks of it that did arrive are
            // not counted.
            if (!p->ReadBlocks(llBlock, nCount, pOut + (llPos - llOffset)))
                break;
            llPos += int64_t(nCount) * kBlock;
            continue;
        }
        if (!p->ReadBlocks(llBlock, 1, p->m_vBlock.data()))
            break;
        const int64_t llTake = std::min<int64_t>(kBlock - llInBlock, llEnd - llPos);
        std::memcpy(pOut + (llPos - llOffset), p->m_vBlock.data() + llInBlock, size_t(llTake));
        llPos += llTake;
    }
    // A read cut short by a failure returns the bytes before it together with the error, while one
    // cut only by the stream's end reports none.
    if (llPos < llEnd)
        *pnError = ReadFailedError(); // the library tells no reason
    return uint32_t(llPos - llOffset);
}

int64_t DiscTitleSource::MeasureSize(void *pThis)
{
    return static_cast<DiscTitleSource *>(pThis)->Size();
}

} // namespace disc
} // namespace pellicor

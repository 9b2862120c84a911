// SPDX-License-Identifier: Zlib
#include "CellRangeSource.h"

#include <algorithm>

namespace pellicor {
namespace disc {

CellRangeSource::~CellRangeSource()
{
    Close();
}

void CellRangeSource::Close()
{
    m_pSet->Close();
    m_vStarts.clear();
    m_set = PellicorExtSource();
}

bool CellRangeSource::Open(std::string &strError)
{
    Close();
    if (!m_pSet->Open(strError))
        return false;
    m_set = m_pSet->Ops();
    const int64_t llSetSize = m_pSet->Size();
    int64_t llAt = 0;
    m_vStarts.push_back(0);
    for (ByteSpan &span : m_vSpans) {
        span.llLength = std::max<int64_t>(0, std::min(span.llLength, llSetSize - span.llOffset));
        llAt += span.llLength;
        m_vStarts.push_back(llAt);
    }
    return true;
}

PellicorExtSource CellRangeSource::Ops()
{
    PellicorExtSource ops = {};
    ops.pContext = this;
    ops.pfnReadAt = &CellRangeSource::ReadAt;
    ops.pfnSize = &CellRangeSource::MeasureSize;
    return ops;
}

uint32_t CellRangeSource::ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    const CellRangeSource *p = static_cast<CellRangeSource *>(pThis);
    unsigned char *pOut = static_cast<unsigned char *>(pBuf);
    *pnError = 0;
    if (p->m_vStarts.empty() || llOffset < 0 || llOffset >= p->Size())
        return 0;
    // The span that holds llOffset: the last one that begins at or before it.
    size_t i = size_t(std::upper_bound(p->m_vStarts.begin(), p->m_vStarts.end(), llOffset) - p->m_vStarts.begin()) - 1;
    uint32_t nDone = 0;
    while (nDone < nLen && i < p->m_vSpans.size()) {
        const int64_t llIn = llOffset + nDone - p->m_vStarts[i];
        const int64_t llLeft = p->m_vSpans[i].llLength - llIn;
        if (llLeft <= 0) {
            ++i;
            continue;
        }
        const uint32_t nWant = uint32_t(std::min<int64_t>(nLen - nDone, llLeft));
        const uint32_t nGot =
            p->m_set.pfnReadAt(p->m_set.pContext, pOut + nDone, nWant, p->m_vSpans[i].llOffset + llIn, pnError);
        nDone += nGot;
        if (nGot < nWant)
            break;
    }
    return nDone;
}

int64_t CellRangeSource::MeasureSize(void *pThis)
{
    return static_cast<CellRangeSource *>(pThis)->Size();
}

} // namespace disc
} // namespace pellicor

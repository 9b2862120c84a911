// SPDX-License-Identifier: Zlib
#include "CellRangeSource.h"

#include <algorithm>

#include "PiecewiseRead.h"

namespace pellicor {
namespace disc {

CellRangeSource::~CellRangeSource()
{
    Close();
}

void CellRangeSource::Close()
{
    // With the starts cleared, Size() gives 0 until the next successful Open.
    m_pSet->Close();
    m_vStarts.clear();
    m_set = PellicorExtSource();
}

bool CellRangeSource::Open(std::string &strError)
{
    // Starts left from an earlier Open would otherwise stay in front of the ones pushed below.
    Close();
    if (!m_pSet->Open(strError))
        return false;
    m_set = m_pSet->Ops();
    const int64_t llSetSize = m_pSet->Size();
    int64_t llAt = 0;
    m_vStarts.push_back(0);
    for (ByteSpan &span : m_vSpans) {
        // In a set of 1000 bytes, a span of 300 at 900 is cut to 100. One at 1200 would come out
        // as -200 and becomes 0, so the starts never run backwards.
        span.llLength = std::max<int64_t>(0, std::min(span.llLength, llSetSize - span.llOffset));
        llAt += span.llLength;
        // Spans of 100 and 50 bytes give the starts 0, 100 and 150, the last being the size of the
        // whole stream.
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
    // The starts tell which span a piece falls in. The callback gets the span's index and the
    // offset inside it, and adds the span's own offset to reach the byte in the set's stream.
    return ReadPiecewise(p->m_vStarts, pBuf, nLen, llOffset, pnError,
                         [p](size_t i, unsigned char *pOut, uint32_t nWant, int64_t llIn, int *pnErr) {
                             return p->m_set.pfnReadAt(p->m_set.pContext, pOut, nWant, p->m_vSpans[i].llOffset + llIn,
                                                       pnErr);
                         });
}

int64_t CellRangeSource::MeasureSize(void *pThis)
{
    return static_cast<CellRangeSource *>(pThis)->Size();
}

} // namespace disc
} // namespace pellicor

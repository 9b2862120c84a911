// SPDX-License-Identifier: Zlib
#include "VOBFileRepair.h"

namespace pellicor {

int32_t CVOBFileRepair::UpdateProgress(int64_t llOffset)
{
    const int64_t llSize = m_run.m_stats.m_llSrcSize.load(std::memory_order_relaxed);
    const int64_t llLow = m_nRangeLow.load(std::memory_order_relaxed);
    const int64_t llHigh = m_nRangeHigh.load(std::memory_order_relaxed);
    int32_t nValue;
    if (llSize <= 0) {
        // Nothing to interpolate over: the start of the range.
        nValue = int32_t(llLow);
    } else {
        // Products and sum wrap modulo 2^64, as signed 64-bit arithmetic
        // on the hardware does; the quotient truncates toward zero.
        uint64_t uSum = uint64_t(llLow) * uint64_t(llSize - llOffset) + uint64_t(llHigh) * uint64_t(llOffset);
        nValue = int32_t(uint32_t(uint64_t(int64_t(uSum) / llSize)));
    }
    m_nProgress.store(nValue, std::memory_order_relaxed);
    return nValue;
}

void CVOBFileRepair::Notify(uint32_t nEvent, int32_t nValue)
{
    void *pUserData = nullptr;
    RepairCallback pfn = m_callback.Load(&pUserData);
    if (pfn)
        pfn(nEvent, int64_t(nValue), 0, pUserData);
}

void CVOBFileRepair::ReportProgress(int64_t llOffset)
{
    Notify(REPAIR_EVENT_PROGRESS, UpdateProgress(llOffset));
}

} // namespace pellicor

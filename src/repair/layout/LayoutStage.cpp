// SPDX-License-Identifier: Zlib
#include "LayoutStage.h"

namespace pellicor {

void LayoutStage::Begin(int64_t llFirstCell)
{
    m_pNext->Begin(llFirstCell);
    m_keeper.Start(m_run.m_settings.observer, TargetSectors());
}

bool LayoutStage::Append(const uint8_t *p, int64_t llPos)
{
    // The keeper answers through PutPack and DropPack during this call, so one Append can pass on
    // no pack, one, or several with padding.
    return m_keeper.Place(p, llPos, *this);
}

void LayoutStage::End()
{
    // After a failure, packs still held are not written; the next Start forgets them.
    if (!m_errors.HasFailed())
        m_keeper.Finish(*this);
    m_pNext->End();
}

int64_t LayoutStage::TargetSectors() const
{
    if (m_run.m_settings.llLayoutSectors > 0)
        return m_run.m_settings.llLayoutSectors;
    const int64_t llSize = m_run.m_stats.m_llSrcSize.load(std::memory_order_relaxed);
    // 5000 bytes give 7047 / 2048 = 3 sectors; a size of 0 or less gives 0, so Finish adds no
    // padding at the end.
    return llSize > 0 ? (llSize + PACK_SIZE - 1) / PACK_SIZE : 0;
}

} // namespace pellicor

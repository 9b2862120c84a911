// SPDX-License-Identifier: Zlib
#include "Damage.h"

namespace pellicor {
namespace cli {

std::vector<DamageStretch> ListDamage(const RunResult &result)
{
    std::vector<DamageStretch> v;
    // An offset of 0 has nothing before it, and a negative one adds no stretch either.
    if (result.llFirstCell > 0)
        v.push_back(DamageStretch{0, result.llFirstCell, DAMAGE_BEFORE_FIRST_CELL});
    for (const DamageRecord &d : result.vDamage)
        v.push_back(DamageStretch{d.llOffset, d.llLength, DAMAGE_BETWEEN_PACKS});
    const int64_t llEnd = result.stats.llCopyEnd;
    const bool bReadFailed = result.nRetCode == REPAIR_E_READ_SOURCE;
    // With llEnd 8192 and llSize 10000 the last 1808 bytes are the tail, or unread when reading
    // the source failed, since nobody then knows what they hold.
    if (llEnd > 0 && result.llSize > llEnd)
        v.push_back(DamageStretch{llEnd, result.llSize - llEnd, bReadFailed ? DAMAGE_UNREAD : DAMAGE_TAIL});
    return v;
}

int64_t TotalLength(const std::vector<DamageStretch> &vStretches, DamageWhere eWhere)
{
    int64_t ll = 0;
    for (const DamageStretch &s : vStretches)
        if (s.eWhere == eWhere)
            ll += s.llLength;
    return ll;
}

const char *WhereName(DamageWhere eWhere)
{
    switch (eWhere) {
    case DAMAGE_BEFORE_FIRST_CELL: return "before-first-cell";
    case DAMAGE_BETWEEN_PACKS: return "between-packs";
    case DAMAGE_UNREAD: return "unread";
    // Takes DAMAGE_TAIL and any value without a case above. Scan's help lists these same four
    // words.
    default: return "tail";
    }
}

} // namespace cli
} // namespace pellicor

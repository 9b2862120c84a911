// SPDX-License-Identifier: Zlib
#include "Damage.h"

#include <algorithm>

namespace pellicor {
namespace cli {

// Every byte never read, merged and in order.
static std::vector<DamageStretch> NeverRead(const RunResult &result)
{
    std::vector<DamageStretch> v = result.vNeverRead;
    for (const SectorRun &r : result.vUnreadable)
        v.push_back(DamageStretch{r.llOffset, r.llCount * 2048, DAMAGE_UNREAD});
    // The merge below compares each stretch with the last merged one only, which needs them by
    // ascending offset.
    std::sort(v.begin(), v.end(),
              [](const DamageStretch &a, const DamageStretch &b) { return a.llOffset < b.llOffset; });
    std::vector<DamageStretch> vMerged;
    for (const DamageStretch &d : v) {
        // Touching stretches join as well as overlapping ones, and max keeps a stretch that wholly
        // contains the next: 0+4096 and 2048+4096 give 0+6144.
        if (!vMerged.empty() && d.llOffset <= vMerged.back().llOffset + vMerged.back().llLength)
            vMerged.back().llLength =
                std::max(vMerged.back().llLength, d.llOffset + d.llLength - vMerged.back().llOffset);
        else
            vMerged.push_back(d);
    }
    return vMerged;
}

// s cut where it meets bytes never read: those pieces become DAMAGE_UNREAD.
static void AddSplit(std::vector<DamageStretch> &v, const DamageStretch &s, const std::vector<DamageStretch> &vUnread)
{
    int64_t llPos = s.llOffset;
    const int64_t llEnd = s.llOffset + s.llLength;
    // The first unread stretch that ends past llPos. The search relies on NeverRead's merging:
    // without overlaps, the ends ascend like the offsets.
    auto it = std::upper_bound(vUnread.begin(), vUnread.end(), llPos,
                               [](int64_t ll, const DamageStretch &d) { return ll < d.llOffset + d.llLength; });
    for (; it != vUnread.end() && it->llOffset < llEnd; ++it) {
        // Clipped to s on both sides. With s at 0+10000 and 4096+2048 unread, the pieces are
        // 0+4096 of the kind of s, 4096+2048 unread, and 6144+3856 of the kind of s.
        const int64_t llFrom = std::max(it->llOffset, llPos), llTo = std::min(it->llOffset + it->llLength, llEnd);
        if (llFrom > llPos)
            v.push_back(DamageStretch{llPos, llFrom - llPos, s.eKind});
        v.push_back(DamageStretch{llFrom, llTo - llFrom, DAMAGE_UNREAD});
        llPos = llTo;
    }
    if (llPos < llEnd)
        v.push_back(DamageStretch{llPos, llEnd - llPos, s.eKind});
}

// Works from the head through vDamage to the end, so source order depends on vDamage being in
// order. Unread bytes are listed only where they meet one of these stretches, not where they lie
// in copied data.
std::vector<DamageStretch> ListDamage(const RunResult &result)
{
    const std::vector<DamageStretch> vUnread = NeverRead(result);
    std::vector<DamageStretch> v;
    if (result.llFirstCell > 0)
        AddSplit(v, DamageStretch{0, result.llFirstCell, DAMAGE_BEFORE_FIRST_CELL}, vUnread);
    for (const DamageStretch &d : result.vDamage)
        AddSplit(v, d, vUnread);
    const int64_t llEnd = result.stats.llCopyEnd;
    const bool bReadFailed = result.nRetCode == REPAIR_E_READ_SOURCE;
    // A copy end of 0 adds nothing here.
    if (llEnd > 0 && result.llSize > llEnd) {
        if (bReadFailed)
            v.push_back(DamageStretch{llEnd, result.llSize - llEnd, DAMAGE_UNREAD});
        else {
            // The end is the tail shorter than a pack; whole packs' worth of
            // damage before it (zeroed sectors, say) is damage like any.
            const int64_t llTail = (result.llSize - llEnd) % 2048;
            // With a size of 10000 and a copy end of 4096, the tail is 5904 % 2048 = 1808 bytes:
            // 4096+4096 is listed as between packs, 8192+1808 as the tail.
            if (result.llSize - llTail > llEnd)
                AddSplit(v, DamageStretch{llEnd, result.llSize - llTail - llEnd, DAMAGE_BETWEEN_PACKS}, vUnread);
            if (llTail > 0)
                AddSplit(v, DamageStretch{result.llSize - llTail, llTail, DAMAGE_TAIL}, vUnread);
        }
    }
    return v;
}

bool IsReadFailureTail(const RunResult &result, const DamageStretch &stretch)
{
    // The kind alone is not enough, since AddSplit gives it to unread areas elsewhere too; both
    // ends must match the stretch ListDamage adds after a failed read.
    return result.nRetCode == REPAIR_E_READ_SOURCE && stretch.eKind == DAMAGE_UNREAD &&
           stretch.llOffset == result.stats.llCopyEnd && stretch.llOffset + stretch.llLength == result.llSize;
}

int64_t TotalLength(const std::vector<DamageStretch> &vStretches, DamageKind eKind)
{
    int64_t ll = 0;
    for (const DamageStretch &s : vStretches)
        if (s.eKind == eKind)
            ll += s.llLength;
    return ll;
}

const char *WhereName(DamageKind eKind)
{
    switch (eKind) {
    case DAMAGE_BEFORE_FIRST_CELL: return "before-first-cell";
    case DAMAGE_BETWEEN_PACKS: return "between-packs";
    case DAMAGE_TAIL: return "tail";
    default: return "unread";
    }
}

} // namespace cli
} // namespace pellicor

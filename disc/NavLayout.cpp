// SPDX-License-Identifier: Zlib
#include "NavLayout.h"

#include <algorithm>

namespace pellicor {
namespace disc {

const NavCell *NavLayout::CellAt(int64_t llSector) const
{
    // The last cell that starts at or before the sector.
    auto it = std::upper_bound(vCells.begin(), vCells.end(), llSector,
                               [](int64_t ll, const NavCell &c) { return ll < c.llFirstSector; });
    if (it == vCells.begin())
        return nullptr;
    --it;
    return llSector <= it->llLastSector ? &*it : nullptr;
}

} // namespace disc
} // namespace pellicor

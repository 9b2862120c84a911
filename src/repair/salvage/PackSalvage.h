/* SPDX-License-Identifier: Zlib */
// What a pack that salvage made stands for in the source bytes it was made
// from: the stretch it replaces, and what of it reaches the target.
#ifndef PELLICOR_REPAIR_SALVAGE_PACKSALVAGE_H
#define PELLICOR_REPAIR_SALVAGE_PACKSALVAGE_H

#include <cstdint>

namespace pellicor {

struct PackSalvage {
    int32_t nConsumed; // source bytes [0, nConsumed) the pack stands for
    int32_t nCarried;  // source bytes in the pack; the rest of its 2048 is padding
    int32_t nDropAt;   // a stretch of the consumed bytes the pack leaves out
    int32_t nDropLen;  // (0: none); nCarried = nConsumed - nDropLen
};

} // namespace pellicor

#endif

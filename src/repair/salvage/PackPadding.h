/* SPDX-License-Identifier: Zlib */
// Fills out a pack that salvage has assembled short of 2048 bytes, so that
// it passes the pack rule.
#ifndef PELLICOR_REPAIR_SALVAGE_PACKPADDING_H
#define PELLICOR_REPAIR_SALVAGE_PACKPADDING_H

#include <cstdint>

namespace pellicor {

// p holds a pack header and a chain of packets that ends at nEnd (at most
// 2048). Fills the rest: with one padding packet when six bytes or more are
// left, else with stuffing, in the pack header (up to seven bytes in all) or
// in the header of the first PES packet, moving the packets after it up.
// False, with p unchanged, when fewer than six bytes are left and neither
// header can take them.
bool FinishPack(uint8_t *p, int32_t nEnd);

} // namespace pellicor

#endif

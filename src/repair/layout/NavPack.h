/* SPDX-License-Identifier: Zlib */
// Where a DVD-Video navigation pack keeps the sector number it was written
// for: the pack that starts every VOBU, a system header and two private
// stream 2 packets (PCI, then DSI). Only what the layout keeper reads.
#ifndef PELLICOR_REPAIR_LAYOUT_NAVPACK_H
#define PELLICOR_REPAIR_LAYOUT_NAVPACK_H

#include <cstdint>

#include "../PackLayout.h"

namespace pellicor {

enum : int32_t {
    NAV_PCI_PACKET = 0x26,  // after the pack header and the system header
    NAV_DSI_PACKET = 0x400, // after the PCI packet
    NAV_DSI_SUBSTREAM = 0x406,
    NAV_PCK_LBN = 0x40B, // DSI data (0x407): nv_pck_scr, then nv_pck_lbn
};
static_assert(NAV_PCK_LBN + 4 <= PACK_SIZE, "nv_pck_lbn lies inside the pack");

inline bool IsPrivateStream2At(const uint8_t *p)
{
    return p[0] == 0x00 && p[1] == 0x00 && p[2] == 0x01 && p[3] == 0xBF;
}

// True when the pack at p is shaped as a navigation pack: a system header
// first, the PCI and DSI packets where DVD-Video puts them, the DSI's
// substream number. Reads nothing past byte NAV_DSI_SUBSTREAM.
inline bool IsNavPack(const uint8_t *p)
{
    const uint8_t *pSystem = p + PACK_HEADER_SIZE;
    return (p[13] & 7) == 0 && pSystem[0] == 0x00 && pSystem[1] == 0x00 && pSystem[2] == 0x01 &&
           pSystem[3] == STREAM_ID_SYSTEM_HEADER && IsPrivateStream2At(p + NAV_PCI_PACKET) &&
           IsPrivateStream2At(p + NAV_DSI_PACKET) && p[NAV_DSI_SUBSTREAM] == 0x01;
}

// The sector the navigation pack at p says it stands at (DSI nv_pck_lbn,
// big-endian), counted from the first sector of its title set's VOBs.
inline int64_t ReadNavSector(const uint8_t *p)
{
    const uint8_t *q = p + NAV_PCK_LBN;
    return int64_t(uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | uint32_t(q[3]));
}

inline void WriteNavSector(uint8_t *p, int64_t llSector)
{
    uint8_t *q = p + NAV_PCK_LBN;
    q[0] = uint8_t(llSector >> 24);
    q[1] = uint8_t(llSector >> 16);
    q[2] = uint8_t(llSector >> 8);
    q[3] = uint8_t(llSector);
}

} // namespace pellicor

#endif

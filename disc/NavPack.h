/* SPDX-License-Identifier: Zlib */
// Where the fields of a NAV pack lie on the disc: the pack that starts
// every VOBU, a pack header, a system header, the PCI packet (what a player
// shows: highlights, buttons) and the DSI packet (how it finds its way: its
// own sector, the VOBU's end, the VOBUs around it). The disc library parses
// them (navRead_PCI/navRead_DSI); these offsets are where we write. Every
// offset is counted from the first byte of the 2048-byte pack, and every
// accessor stays within it.
#ifndef PELLICOR_DISC_NAVPACK_H
#define PELLICOR_DISC_NAVPACK_H

#include <cstddef>
#include <cstdint>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_types.h>

namespace pellicor {
namespace disc {

namespace nav {

const size_t SECTOR = 2048;

// The pack header (MPEG-2, no stuffing) and the system header after it.
const size_t PACK_SCR = 4; // 6 bytes: SCR base and extension, marker bits
const size_t PACK_MUX_RATE = 10;
const size_t SYSTEM_HEADER = 14;
// The PCI packet: a private stream 2 PES whose first payload byte is 0.
const size_t PCI_PES = 38;
const size_t PCI = 45;
// The DSI packet: the same with 1.
const size_t DSI_PES = 1024;
const size_t DSI = 1031;
// The packets' bodies, after their substream bytes.
const size_t PCI_LEN = PCI_BYTES - 1;
const size_t DSI_LEN = DSI_BYTES - 1;

// PCI fields, from PCI.
const size_t PCI_LBN = 0;
const size_t PCI_ZERO = 6; // 2 bytes reserved, after vobu_cat
const size_t PCI_VOBU_S_PTM = 12;
const size_t PCI_VOBU_E_PTM = 16;
const size_t PCI_VOBU_SE_E_PTM = 20;
const size_t PCI_E_ELTM = 24;
const size_t PCI_HLI = 96; // the highlight: hl_gi, colours, buttons
const size_t PCI_HLI_SS = PCI_HLI;

// DSI fields, from DSI.
const size_t DSI_SCR = 0;
const size_t DSI_LBN = 4;
const size_t DSI_VOBU_EA = 8;
const size_t DSI_1STREF_EA = 12;
const size_t DSI_2NDREF_EA = 16;
const size_t DSI_3RDREF_EA = 20;
const size_t DSI_VOB_IDN = 24;
const size_t DSI_ZERO = 26; // reserved, between the VOB and cell ids
const size_t DSI_C_IDN = 27;
const size_t DSI_C_ELTM = 28;
const size_t DSI_SML_PBI = 32;
const size_t DSI_SRI = 234; // after sml_pbi (148) and sml_agli (54)
const size_t DSI_SRI_NEXT_VIDEO = DSI_SRI;
const size_t DSI_SRI_FWDA = DSI_SRI + 4;
const size_t DSI_SRI_NEXT_VOBU = DSI_SRI + 80;
const size_t DSI_SRI_PREV_VOBU = DSI_SRI + 84;
const size_t DSI_SRI_BWDA = DSI_SRI + 88;
const size_t DSI_SRI_PREV_VIDEO = DSI_SRI + 164;
const size_t DSI_SYNCI = 402;
const size_t DSI_A_SYNCA = DSI_SYNCI;
const size_t DSI_SP_SYNCA = DSI_SYNCI + 16;

// The search table's 19 steps, in seconds times 2: forwards from 120 s
// down to 0.5 s, backwards from 0.5 s up to 120 s.
const int SRI_STEPS = 19;
const int SRI_HALF_SECONDS[SRI_STEPS] = {240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
// A pointer's flag: the VOBU it names holds video.
const uint32_t SRI_VIDEO = 0x80000000u;
const uint32_t SRI_OFFSET = 0x3fffffffu; // SRI_END_OF_CELL is all of it
const uint32_t SPU_SYNC_NONE = 0x7fffffffu;
const uint32_t SYNC_BACKWARDS = 0x80000000u;

static_assert(PCI == PCI_PES + 6 + 1, "the PCI follows its PES header and substream number");
static_assert(DSI == DSI_PES + 6 + 1, "the DSI follows its PES header and substream number");
static_assert(DSI_PES == PCI_PES + 6 + PCI_BYTES, "the DSI PES follows the PCI packet");
static_assert(DSI + DSI_LEN == SECTOR && PCI + PCI_LEN == DSI_PES, "the packets fill the pack");
static_assert(DSI_SRI == DSI_SML_PBI + 148 + 54, "the search pointers follow the seamless tables");
static_assert(sizeof(vobu_sri_t) == 168 && DSI_SYNCI == DSI_SRI + sizeof(vobu_sri_t), "the sync table follows them");
static_assert(sizeof(synci_t) == 144 && DSI_SP_SYNCA == DSI_SYNCI + sizeof(synci_t::a_synca),
              "audio, then subpictures");
static_assert(sizeof(dsi_gi_t) == 32 && DSI_SML_PBI == sizeof(dsi_gi_t), "the general part is 32 bytes");
static_assert(sizeof(pci_gi_t) == 60 && PCI_HLI == sizeof(pci_gi_t) + sizeof(nsml_agli_t), "the highlight at 96");

inline uint32_t Get32(const uint8_t *p, size_t n)
{
    return uint32_t(p[n]) << 24 | uint32_t(p[n + 1]) << 16 | uint32_t(p[n + 2]) << 8 | p[n + 3];
}
inline uint16_t Get16(const uint8_t *p, size_t n)
{
    return uint16_t(p[n] << 8 | p[n + 1]);
}
inline void Put32(uint8_t *p, size_t n, uint32_t v)
{
    p[n] = uint8_t(v >> 24);
    p[n + 1] = uint8_t(v >> 16);
    p[n + 2] = uint8_t(v >> 8);
    p[n + 3] = uint8_t(v);
}
inline void Put16(uint8_t *p, size_t n, uint16_t v)
{
    p[n] = uint8_t(v >> 8);
    p[n + 1] = uint8_t(v);
}

} // namespace nav

// A pack laid out as a NAV pack: a pack header, a system header, then the
// PCI and DSI packets at their places. The fields are not looked at.
bool IsNavPack(const uint8_t *pPack);
// How many bytes of the fixed frame (start codes, lengths, substream
// numbers) differ from a NAV pack's: a few flipped bits leave a NAV pack
// that can still be mended; many mean the pack is something else.
int NavFrameDamage(const uint8_t *pPack);
// Writes the fixed frame of a NAV pack over pPack, leaving the fields.
void WriteNavFrame(uint8_t *pPack);

// The SCR base (90 kHz) of any MPEG-2 pack header; -1 when pPack does not
// start with one.
int64_t PackScr(const uint8_t *pPack);
// Sets the SCR of a pack header, extension 0.
void SetPackScr(uint8_t *pPack, int64_t llScr);

// A cell elapsed time (BCD hours, minutes, seconds, frames with the rate in
// the top two bits) in 90 kHz ticks, and back at a given rate's flags.
int64_t EltmTicks(const uint8_t *pTime);
void PutEltm(uint8_t *pTime, int64_t llTicks, uint8_t nRateFlags);
// An IFO's time (a cell's playback time) in the same form, as parsed.
inline int64_t DvdTimeTicks(const dvd_time_t &t)
{
    const uint8_t a[4] = {t.hour, t.minute, t.second, t.frame_u};
    return EltmTicks(a);
}

} // namespace disc
} // namespace pellicor

#endif

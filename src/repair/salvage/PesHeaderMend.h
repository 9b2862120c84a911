/* SPDX-License-Identifier: Zlib */
// The fields of a packet head and its MPEG-2 PES header that a bit error
// turns into another pack's worth of loss while the pack still passes the
// pack rule, put back where what surrounds them tells their value.
#ifndef PELLICOR_REPAIR_SALVAGE_PESHEADERMEND_H
#define PELLICOR_REPAIR_SALVAGE_PESHEADERMEND_H

#include <cstdint>

namespace pellicor {

// Mends the packet at pHead (nSize bytes in all, head included): the '10'
// of an MPEG-2 PES header one bit away from it; stamp flags that declare
// more than the length holds, over bytes that are no stamps, cut back; the
// prefixes and marker bits of the stamps its flags declare; and a
// PES_header_data_length that reaches two bytes or more past what can be
// stuffing (0xFF), by more than a flip of the stamp flags explains, cut
// back to the stamps and the stuffing after them, so that the payload
// begins where it does. True when it changed.
bool MendPesHeader(uint8_t *pHead, int32_t nSize);

// The stream ids DVD-Video uses that a title's packs have carried so far.
class StreamIds {
public:
    StreamIds() { Clear(); }
    void Clear();
    // Those of the valid pack p.
    void Record(const uint8_t *p);
    // The one of them (of all DVD-Video uses, before any) a bit away from
    // nId, else 0.
    uint8_t Near(uint8_t nId) const;

private:
    bool m_abSeen[256];
    bool m_bAny;
};

// Mends each packet of the valid pack p: a stream id that DVD-Video does
// not use, or another video stream than its one, a bit away from exactly
// one that the title's packs carry (seen), becomes that one; then its PES
// header as above. The pack stays valid. True when anything changed.
bool MendPacketHeads(uint8_t *p, const StreamIds &seen);

} // namespace pellicor

#endif

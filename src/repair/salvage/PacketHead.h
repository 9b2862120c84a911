/* SPDX-License-Identifier: Zlib */
// The head of a packet inside a pack (00 00 01, a stream id, a 16-bit
// length) as salvage reads it: which stream ids a DVD's packs carry, and how
// many bits a damaged head is away from one of them.
#ifndef PELLICOR_REPAIR_SALVAGE_PACKETHEAD_H
#define PELLICOR_REPAIR_SALVAGE_PACKETHEAD_H

#include <cstdint>

#include "../PackLayout.h"

namespace pellicor {

// System header, private stream 1, padding, private stream 2, MPEG audio and
// MPEG video: the ids a pack of a DVD title holds. None of them can follow
// 00 00 01 inside MPEG video, so a head of one of them is a real head there.
inline bool IsKnownStreamId(uint8_t nId)
{
    return nId == STREAM_ID_SYSTEM_HEADER || nId == 0xBD || nId == 0xBE || nId == 0xBF || (nId >= 0xC0 && nId <= 0xEF);
}

inline int BitDistance(uint8_t a, uint8_t b)
{
    return __builtin_popcount(unsigned(a ^ b));
}

// 00 00 01 and a known stream id at p; four bytes readable.
inline bool IsPacketHeadAt(const uint8_t *p)
{
    return p[0] == 0x00 && p[1] == 0x00 && p[2] == 0x01 && IsKnownStreamId(p[3]);
}

inline uint16_t PacketLength(const uint8_t *pHead)
{
    return uint16_t(pHead[4] << 8 | pHead[5]);
}

inline void WritePacketLength(uint8_t *pHead, uint32_t nLength)
{
    pHead[4] = uint8_t(nLength >> 8);
    pHead[5] = uint8_t(nLength);
}

// The bits in which the four bytes at p differ from 00 00 01 and the known
// stream id nearest to p[3], which goes to *pnId. Four bytes readable.
int HeadDistance(const uint8_t *p, uint8_t *pnId);

// The bits in which the four bytes at p differ from 00 00 01 BA.
inline int PackStartDistance(const uint8_t *p)
{
    return BitDistance(p[0], 0x00) + BitDistance(p[1], 0x00) + BitDistance(p[2], 0x01) + BitDistance(p[3], 0xBA);
}

// Writes a padding packet of nSize bytes (at least six) at p.
inline void WritePaddingPacket(uint8_t *p, int32_t nSize)
{
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = 0xBE;
    WritePacketLength(p, uint32_t(nSize - PACKET_HEAD_SIZE));
    for (int32_t i = PACKET_HEAD_SIZE; i < nSize; ++i)
        p[i] = 0xFF;
}

} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The PTS and DTS of the PES packets of a well-formed pack, as salvage
// reads and drops them: the packets it finds them in are the ones that
// re-stamping rewrites (Restamp.h).
#ifndef PELLICOR_REPAIR_PESSTAMPS_H
#define PELLICOR_REPAIR_PESSTAMPS_H

#include <cstdint>

#include "PackLayout.h"

namespace pellicor {

// One number per elementary stream: the stream id, and for private stream 1
// 256 plus its sub-stream id (AC-3, DTS, LPCM and subpictures share it).
enum : int32_t { STREAM_KEYS = 512 };

// The stamps a PES packet declares, when its header has room for them: 2
// (PTS), 3 (PTS and DTS), else 0; -1 for a packet without an MPEG-2 PES
// header that fits it. pHead: the packet head; nLen its length.
inline int32_t StampFlags(const uint8_t *pHead, uint32_t nLen)
{
    if (nLen <= 3 || !HasPesHeader(pHead[3]) || pHead[3] == STREAM_ID_SYSTEM_HEADER || (pHead[6] & 0xC0) != 0x80)
        return -1;
    const uint32_t nHeaderLen = pHead[8];
    if (nHeaderLen + 3 > nLen)
        return -1;
    const int32_t nFlags = pHead[7] >> 6;
    if (nFlags == 2 && nHeaderLen >= 5)
        return 2;
    if (nFlags == 3 && nHeaderLen >= 10)
        return 3;
    return 0;
}

// Calls fn(pHead, nLen, nFlags) for each packet of the valid pack p with an
// MPEG-2 PES header (nFlags from StampFlags, 0 or more); Byte is uint8_t or
// const uint8_t.
template <typename Byte, typename Fn> void ForEachPesPacket(Byte *p, Fn fn)
{
    uint32_t pos = PACK_HEADER_SIZE + (p[13] & 7);
    while (pos + 5 < uint32_t(PACK_SIZE)) {
        Byte *pHead = p + pos;
        const uint32_t nLen = uint32_t(pHead[4]) << 8 | pHead[5];
        if (pos + PACKET_HEAD_SIZE + nLen > uint32_t(PACK_SIZE))
            break;
        const int32_t nFlags = StampFlags(pHead, nLen);
        if (nFlags >= 0)
            fn(pHead, nLen, nFlags);
        pos += PACKET_HEAD_SIZE + nLen;
    }
}

// The stream key of a packet with a PES header (nLen its length).
int32_t StreamKey(const uint8_t *pHead, uint32_t nLen);

// The access units that begin in a stamped packet after the first, the one
// its stamps are for: pictures of MPEG video (their start codes counted),
// audio frames of private stream 1 (as its header tells them).
int32_t LaterUnits(const uint8_t *pHead, uint32_t nLen, int32_t nKey);

// The stamp that orders decoding: the DTS when there is one, else the PTS.
inline int64_t DecodeStamp(const uint8_t *pHead, int32_t nFlags)
{
    return ReadTimeStamp(pHead + (nFlags == 3 ? 14 : 9));
}

// Drops the DTS (bPts false: the PTS and the DTS) of a packet with flags
// nFlags: the flags say so, the optional fields after them move up, and
// the freed bytes become stuffing at the end of the PES header, whose
// length stays. Nothing of the packet chain changes.
void DropStamps(uint8_t *pHead, int32_t nFlags, bool bPts);

} // namespace pellicor

#endif

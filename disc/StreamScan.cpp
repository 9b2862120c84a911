// SPDX-License-Identifier: Zlib
#include "StreamScan.h"

#include <algorithm>

#include "NavPack.h"

namespace pellicor {
namespace disc {

namespace {

// How far after a NAV pack its audio sync address may point: the field
// holds 16 bits, and muxers keep audio within a few VOBUs of its video.
const int64_t kAudioReach = 1024;

struct Packet {
    int nId = -1;  // the PES stream id; -1 when the pack holds none
    int nSub = -1; // private stream 1's substream number
    int64_t llPts = -1;
    size_t nPayload = 0; // where the payload starts in the pack
};

// The first PES packet of a 2048-byte pack, never reading past it.
Packet FirstPacket(const uint8_t *p)
{
    Packet pkt;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xba || (p[4] & 0xc0) != 0x40)
        return pkt;
    size_t i = 14 + (p[13] & 7);
    if (i + 6 <= nav::SECTOR && p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xbb)
        i += 6 + nav::Get16(p, i + 4);
    if (i + 9 > nav::SECTOR || p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
        return pkt;
    pkt.nId = p[i + 3];
    if (pkt.nId != 0xbd && pkt.nId != 0xe0 && (pkt.nId & 0xe0) != 0xc0)
        return pkt;
    const size_t nHeader = p[i + 8];
    pkt.nPayload = i + 9 + nHeader;
    if ((p[i + 7] & 0x80) && i + 14 <= nav::SECTOR) {
        const uint8_t *b = p + i + 9;
        pkt.llPts = int64_t((b[0] >> 1) & 7) << 30 | int64_t(b[1]) << 22 | int64_t(b[2] >> 1) << 15 |
                    int64_t(b[3]) << 7 | int64_t(b[4] >> 1);
    }
    if (pkt.nPayload >= nav::SECTOR) {
        pkt.nId = -1;
        return pkt;
    }
    if (pkt.nId == 0xbd)
        pkt.nSub = p[pkt.nPayload];
    return pkt;
}

bool IsAudioStream(const Packet &pkt, int nStream)
{
    if (pkt.nId == 0xc0 + nStream)
        return true;
    return pkt.nId == 0xbd && (pkt.nSub == 0x80 + nStream || pkt.nSub == 0x88 + nStream || pkt.nSub == 0xa0 + nStream);
}

} // namespace

bool ReferenceEnds(SectorStore &store, int64_t llStart, int64_t llEnd, uint32_t anEnds[3])
{
    for (int k = 0; k < 3; ++k)
        anEnds[k] = uint32_t(llEnd - llStart);
    int nFound = 0;
    bool bPending = false; // a reference picture whose end is not yet seen
    // A start code found across packs: the zeros seen, then how many bytes
    // after the code's value the picture type lies.
    int nZeros = 0, nAfterCode = -1, nCode = -1;
    uint8_t ab[nav::SECTOR];
    for (int64_t ll = llStart + 1; ll <= llEnd && nFound < 3; ++ll) {
        if (!store.Read(ll, ab))
            return false;
        const Packet pkt = FirstPacket(ab);
        if (pkt.nId != 0xe0)
            continue;
        for (size_t i = pkt.nPayload; i < nav::SECTOR && nFound < 3; ++i) {
            const uint8_t c = ab[i];
            if (nAfterCode >= 0) {
                if (nAfterCode == 0) {
                    nCode = c;
                    // A picture, a sequence header or end, or a GOP ends
                    // the picture before it.
                    if (bPending && (c == 0x00 || c == 0xb3 || c == 0xb7 || c == 0xb8)) {
                        anEnds[nFound++] = uint32_t(ll - llStart);
                        bPending = false;
                    }
                    nAfterCode = c == 0x00 ? 1 : -1;
                } else if (++nAfterCode == 3) {
                    const int nType = (c >> 3) & 7;
                    bPending = nCode == 0x00 && (nType == 1 || nType == 2);
                    nAfterCode = -1;
                }
                nZeros = 0;
                continue;
            }
            if (c == 0) {
                ++nZeros;
            } else {
                if (c == 1 && nZeros >= 2)
                    nAfterCode = 0;
                nZeros = 0;
            }
        }
    }
    return true;
}

bool AudioSyncOffset(SectorStore &store, int64_t llNav, int nStream, int64_t llPtm, int64_t &llOffset)
{
    llOffset = 0;
    uint8_t ab[nav::SECTOR];
    const int64_t llLast = std::min<int64_t>(store.Sectors() - 1, llNav + kAudioReach);
    for (int64_t ll = llNav + 1; ll <= llLast; ++ll) {
        if (!store.Read(ll, ab))
            return false;
        const Packet pkt = FirstPacket(ab);
        if (!IsAudioStream(pkt, nStream) || pkt.llPts < 0)
            continue;
        if (pkt.llPts > llPtm) {
            if (llOffset == 0)
                llOffset = ll - llNav;
            break;
        }
        llOffset = ll - llNav;
    }
    return true;
}

} // namespace disc
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "GapResync.h"

#include <cstring>

#include "PackPadding.h"
#include "PacketHead.h"

namespace pellicor {

// The four bytes private stream 1 puts before AC-3 and DTS frames:
// substream id, frame count and the first access unit pointer, which
// counts from its own last byte.
static const int32_t kAudioHeader = 4;

void GapResync::Clear()
{
    for (Stream &s : m_aStreams)
        s = Stream{false, -1};
}

void GapResync::MarkGap()
{
    for (Stream &s : m_aStreams)
        s.bWaiting = true;
}

// The length of the AC-3 (48 kHz, as DVD-Video has it) or DTS frame whose
// header begins at b, nLeft bytes readable; 0 when it is none or its
// header does not fit.
static int32_t AudioFrameLength(const uint8_t *b, int32_t nLeft)
{
    // 16-bit words, by frmsizecod / 2.
    static const int16_t kAc3Words[19] = {64,  80,  96,  112, 128, 160, 192,  224,  256, 320,
                                          384, 448, 512, 640, 768, 896, 1024, 1152, 1280};
    if (nLeft >= 5 && b[0] == 0x0B && b[1] == 0x77) {
        const int nCode = b[4] & 0x3F;
        return (b[4] >> 6) == 0 && nCode < 38 ? 2 * kAc3Words[nCode / 2] : 0;
    }
    if (nLeft >= 8 && b[0] == 0x7F && b[1] == 0xFE && b[2] == 0x80 && b[3] == 0x01) {
        const int32_t nSize = ((b[5] & 3) << 12 | b[6] << 4 | b[7] >> 4) + 1;
        return nSize >= 96 ? nSize : 0;
    }
    return 0;
}

// Bytes of the last frame begun in [nFrom, nEnd) that lie past nEnd, the
// frames read from the one at nFrom on; -1 when one of them cannot be read.
static int32_t FramesOverhang(const uint8_t *b, int32_t nFrom, int32_t nEnd)
{
    int32_t pos = nFrom;
    while (pos < nEnd) {
        const int32_t n = AudioFrameLength(b + pos, nEnd - pos);
        if (n == 0)
            return -1;
        pos += n;
    }
    return pos - nEnd;
}

// Where the bytes of the packet at h (payload from nPay to nEnd, the
// substream header first) go on from: those of [nPay + 4, returned) are
// cut. *pnLeft, what the stream's last frame lacked, becomes what it lacks
// after this packet.
static int32_t PlanCut(const uint8_t *h, int32_t nPay, int32_t nEnd, bool bWaiting, int32_t *pnLeft)
{
    const int32_t nLeft = *pnLeft;
    const int32_t nData = nPay + kAudioHeader;
    const int32_t nPointer = h[nPay + 2] << 8 | h[nPay + 3];
    const int32_t nFirst = nPay + 3 + nPointer;
    if (h[nPay + 1] == 0 || nPointer == 0 || nFirst >= nEnd) {
        // All of it goes on with the frame begun before.
        *pnLeft = nLeft >= nEnd - nData ? nLeft - (nEnd - nData) : -1;
        return nData;
    }
    // A pointer that does not land on a frame is not trusted.
    if (nFirst < nData || AudioFrameLength(h + nFirst, nEnd - nFirst) == 0) {
        *pnLeft = -1;
        return nData;
    }
    *pnLeft = FramesOverhang(h, nFirst, nEnd);
    if (!bWaiting || nLeft < 0 || nFirst - nData <= nLeft)
        return nData;
    return nFirst - nLeft;
}

int32_t GapResync::Trim(uint8_t *p, FrameCut aCuts[MAX_CUTS])
{
    // Every pack is read; one is copied only to be cut.
    const int32_t nFirst = PACK_HEADER_SIZE + (p[13] & 7);
    int32_t nFitted = 0;
    for (int32_t pos = nFirst; pos < PACK_SIZE;) {
        const uint8_t *h = p + pos;
        const int32_t nSize = PACKET_HEAD_SIZE + PacketLength(h);
        const int32_t nPay = nSize >= 9 ? 9 + h[8] : nSize;
        if (h[3] == 0xBD && nSize >= 9 && (h[6] & 0xC0) == 0x80 && nSize - nPay >= kAudioHeader && h[nPay] >= 0x80 &&
            h[nPay] <= 0x8F) {
            Stream &s = m_aStreams[h[nPay]];
            const int32_t nFrom = PlanCut(h, nPay, nSize, s.bWaiting, &s.nLeft);
            s.bWaiting = false;
            const int32_t nHead = nPay + kAudioHeader;
            if (nFrom > nHead)
                aCuts[nFitted++] = FrameCut{pos + nHead, nFrom - nHead};
        }
        pos += nSize;
    }
    if (nFitted == 0)
        return 0;

    uint8_t aOut[PACK_SIZE];
    std::memcpy(aOut, p, size_t(nFirst));
    int32_t nOut = nFirst;
    int32_t nCut = 0;
    for (int32_t pos = nFirst; pos < PACK_SIZE;) {
        const uint8_t *h = p + pos;
        const int32_t nSize = PACKET_HEAD_SIZE + PacketLength(h);
        uint8_t *o = aOut + nOut;
        if (nCut == nFitted || aCuts[nCut].nAt >= pos + nSize) {
            std::memcpy(o, h, size_t(nSize));
            nOut += nSize;
            pos += nSize;
            continue;
        }
        // The audio header stays and points to the same frame as before.
        const FrameCut &cut = aCuts[nCut++];
        const int32_t nHead = cut.nAt - pos;
        std::memcpy(o, h, size_t(nHead));
        std::memcpy(o + nHead, h + nHead + cut.nLen, size_t(nSize - nHead - cut.nLen));
        WritePacketLength(o, uint32_t(nSize - cut.nLen - PACKET_HEAD_SIZE));
        const int32_t nPointer = (h[nHead - 2] << 8 | h[nHead - 1]) - cut.nLen;
        o[nHead - 2] = uint8_t(nPointer >> 8);
        o[nHead - 1] = uint8_t(nPointer);
        nOut += nSize - cut.nLen;
        pos += nSize;
    }
    // A pack that cannot be filled out again stays as it was.
    if (!FinishPack(aOut, nOut))
        return 0;
    std::memcpy(p, aOut, PACK_SIZE);
    return nFitted;
}

} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "NavPack.h"

#include <algorithm>

namespace pellicor {
namespace disc {

namespace {

struct FrameBytes {
    size_t nAt;
    uint8_t ab[7];
    size_t nLen;
};
// The bytes every NAV pack holds at the same places: start codes, the
// system header's and both packets' lengths, the substream numbers.
const FrameBytes kFrame[] = {
    {0, {0x00, 0x00, 0x01, 0xba}, 4},
    {nav::SYSTEM_HEADER, {0x00, 0x00, 0x01, 0xbb, 0x00, 0x12}, 6},
    {nav::PCI_PES, {0x00, 0x00, 0x01, 0xbf, 0x03, 0xd4, 0x00}, 7},
    {nav::DSI_PES, {0x00, 0x00, 0x01, 0xbf, 0x03, 0xfa, 0x01}, 7},
};
static_assert(PCI_BYTES == 0x3d4 && DSI_BYTES == 0x3fa, "each packet's length, its substream byte counted");

bool IsNtscRate(uint8_t nRateFlags)
{
    return (nRateFlags & 0xc0) == 0xc0;
}
int TicksPerFrame(uint8_t nRateFlags)
{
    return IsNtscRate(nRateFlags) ? 3003 : 3600;
}
int FramesPerSecond(uint8_t nRateFlags)
{
    return IsNtscRate(nRateFlags) ? 30 : 25;
}
int Bcd(uint8_t n)
{
    return (n >> 4) * 10 + (n & 0x0f);
}
uint8_t ToBcd(int n)
{
    return uint8_t((n / 10) << 4 | (n % 10));
}

} // namespace

int NavFrameDamage(const uint8_t *pPack)
{
    int n = 0;
    for (const FrameBytes &f : kFrame)
        for (size_t i = 0; i < f.nLen; ++i)
            n += pPack[f.nAt + i] != f.ab[i];
    // An MPEG-2 pack header without stuffing.
    n += (pPack[4] & 0xc0) != 0x40;
    n += (pPack[13] & 0x07) != 0;
    return n;
}

bool IsNavPack(const uint8_t *pPack)
{
    return NavFrameDamage(pPack) == 0;
}

void WriteNavFrame(uint8_t *pPack)
{
    for (const FrameBytes &f : kFrame)
        for (size_t i = 0; i < f.nLen; ++i)
            pPack[f.nAt + i] = f.ab[i];
    pPack[4] = uint8_t((pPack[4] & 0x3f) | 0x40);
    pPack[13] = uint8_t(pPack[13] & 0xf8);
}

int64_t PackScr(const uint8_t *p)
{
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xba || (p[4] & 0xc0) != 0x40)
        return -1;
    const uint8_t *b = p + nav::PACK_SCR;
    return int64_t((b[0] >> 3) & 7) << 30 | int64_t(b[0] & 3) << 28 | int64_t(b[1]) << 20 | int64_t(b[2] >> 3) << 15 |
           int64_t(b[2] & 3) << 13 | int64_t(b[3]) << 5 | int64_t(b[4] >> 3);
}

void SetPackScr(uint8_t *p, int64_t llScr)
{
    uint8_t *b = p + nav::PACK_SCR;
    // '01', base[32..30], marker, base[29..15], marker, base[14..0], marker,
    // extension (9 bits, 0), marker.
    b[0] = uint8_t(0x44 | ((llScr >> 27) & 0x38) | ((llScr >> 28) & 0x03));
    b[1] = uint8_t(llScr >> 20);
    b[2] = uint8_t(((llScr >> 12) & 0xf8) | 0x04 | ((llScr >> 13) & 0x03));
    b[3] = uint8_t(llScr >> 5);
    b[4] = uint8_t(((llScr << 3) & 0xf8) | 0x04);
    b[5] = 0x01;
}

// Time codes count frames: 25 a second, or 30 at 29.97 Hz (no frames
// dropped), each frame its own length in ticks.
int64_t EltmTicks(const uint8_t *t)
{
    const int64_t llSeconds = Bcd(t[0]) * 3600 + Bcd(t[1]) * 60 + Bcd(t[2]);
    return (llSeconds * FramesPerSecond(t[3]) + Bcd(t[3] & 0x3f)) * TicksPerFrame(t[3]);
}

void PutEltm(uint8_t *t, int64_t llTicks, uint8_t nRateFlags)
{
    const int64_t llFrames = std::max<int64_t>(llTicks, 0) / TicksPerFrame(nRateFlags);
    const int64_t llSeconds = llFrames / FramesPerSecond(nRateFlags);
    t[0] = ToBcd(int(llSeconds / 3600 % 100));
    t[1] = ToBcd(int(llSeconds / 60 % 60));
    t[2] = ToBcd(int(llSeconds % 60));
    t[3] = uint8_t((nRateFlags & 0xc0) | ToBcd(int(llFrames % FramesPerSecond(nRateFlags))));
}

} // namespace disc
} // namespace pellicor

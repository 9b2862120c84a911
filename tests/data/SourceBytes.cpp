// SPDX-License-Identifier: Zlib
#include "SourceBytes.h"

#include <random>

namespace pellicor {
namespace test {

Bytes CleanStream(int nPacks, int64_t llScr0, int64_t llStep, int32_t nRate)
{
    Bytes out;
    out.reserve(size_t(nPacks) * 2048);
    for (int i = 0; i < nPacks; ++i) {
        int64_t llScr = llScr0 + llStep * i;
        Bytes pack = PackBuilder().Scr(llScr).MuxRate(nRate).Pes(0xE0, llScr + 45000, -1, 5, 1000).Build();
        out.insert(out.end(), pack.begin(), pack.end());
    }
    return out;
}

namespace {
template <typename Engine> Bytes Draw(size_t nSize, Engine &rng)
{
    Bytes b(nSize);
    for (uint8_t &x : b)
        x = uint8_t(rng());
    return b;
}
} // namespace

Bytes RandomBytes(size_t nSize, uint32_t nSeed)
{
    std::mt19937 rng(nSeed);
    return Draw(nSize, rng);
}

Bytes Junk(size_t nSize, uint64_t nSeed)
{
    std::mt19937_64 rng(nSeed);
    Bytes b = Draw(nSize, rng);
    // Random bytes hold 00 00 01 BA once in 4 GB; plant one every 300 or
    // so bytes, never overlapping. Their stuffing and first head bytes are
    // 0xFF, so even those with a valid '01' byte fail at the first head.
    for (size_t at = size_t(rng() % 300); at + 22 <= nSize; at += 22 + size_t(rng() % 600)) {
        b[at] = 0x00;
        b[at + 1] = 0x00;
        b[at + 2] = 0x01;
        b[at + 3] = 0xBA;
        b[at + 4] = (rng() & 1) ? 0x44 : 0x21;
        for (size_t j = 14; j < 22; ++j)
            b[at + j] = 0xFF;
    }
    return b;
}

Bytes Zeros(size_t nSize)
{
    return Bytes(nSize, 0x00);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

} // namespace test
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "BenchStreams.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "PackBuilder.h"
#include "repair/PackLayout.h"

namespace pellicor {
namespace bench {

namespace {

// A pack with one PES packet that fills it: optional PES header with a PTS
// (and a DTS when bDts), payload from rng, or zeros without.
Bytes PesPack(int64_t llScr, uint8_t nStreamId, bool bDts, std::mt19937 *pRng)
{
    const uint8_t nHeader = bDts ? 10 : 5;
    // The 3 is the fixed start of the optional PES header: two flag bytes and its length byte.
    // With both time stamps the payload is 2048 - 14 - 6 - 3 - 10 = 2015 bytes, with a PTS alone
    // 2020.
    const uint16_t nPayload = uint16_t(PACK_SIZE - PACK_HEADER_SIZE - PACKET_HEAD_SIZE - 3 - nHeader);
    Bytes pack = test::PackBuilder()
                     .Scr(llScr)
                     .Pes(nStreamId, llScr + 9000, bDts ? llScr + 6000 : -1, nHeader, nPayload)
                     .Build();
    // The payload is the pack's last nPayload bytes, so filling it after Build leaves the headers
    // as built.
    for (size_t i = PACK_SIZE - nPayload; i < PACK_SIZE; ++i)
        pack[i] = pRng ? uint8_t((*pRng)()) : 0;
    return pack;
}

Bytes MadeUpStream(size_t nBytes)
{
    std::mt19937 rng(1);
    Bytes out;
    out.reserve(nBytes);
    int64_t llScr = 0;
    for (size_t i = 0; out.size() + PACK_SIZE <= nBytes; ++i) {
        // The clock climbs from 20000 to 20000 + 4095 * 146 = 617870 over 4096 packs, then falls
        // back.
        if (i % 4096 == 0)
            llScr = 20000; // the clock starts over, as at a join of two titles
        Bytes pack;
        if (i % 16 == 0)
            pack = NavPack(llScr);
        else if (i % 8 == 3)
            pack = PesPack(llScr, 0xBD, false, &rng);
        else
            pack = PesPack(llScr, 0xE0, true, &rng);
        out.insert(out.end(), pack.begin(), pack.end());
        llScr += 146;
    }
    return out;
}

Bytes LoadStream(const char *pszPath, size_t nBytes)
{
    Bytes out;
    std::FILE *fp = std::fopen(pszPath, "rb");
    if (!fp)
        return out;
    nBytes -= nBytes % PACK_SIZE;
    out.resize(nBytes);
    size_t n = std::fread(out.data(), 1, nBytes, fp);
    std::fclose(fp);
    // A file that is too short counts as no file: the empty result makes CleanStream fall back to
    // the made-up stream.
    if (n != nBytes)
        out.clear();
    return out;
}

} // namespace

Bytes VideoPack(int64_t llScr)
{
    return PesPack(llScr, 0xE0, true, nullptr);
}

Bytes NavPack(int64_t llScr)
{
    // System header (18 bytes of body), PCI (980) and DSI (1018): 14 + 24 +
    // 986 + 1024 = 2048.
    return test::PackBuilder().Scr(llScr).SystemHeader(25200, 18, 0x00).Packet(0xBF, 980).Packet(0xBF, 1018).Build();
}

const Bytes &CleanStream(size_t nBytes)
{
    static Bytes cache;
    // Both sources give whole packs, so the size asked for is rounded down before it is compared.
    // Another size refills the same vector, which changes what references from earlier calls show.
    if (cache.size() != nBytes - nBytes % PACK_SIZE) {
        const char *pszPath = std::getenv("PELLICOR_BENCH_VOB");
        cache = pszPath ? LoadStream(pszPath, nBytes) : Bytes();
        if (cache.empty())
            cache = MadeUpStream(nBytes);
    }
    return cache;
}

Bytes Damaged(const Bytes &clean, double fFraction, uint32_t nSeed)
{
    Bytes out(clean);
    std::mt19937 rng(nSeed);
    const size_t nTarget = size_t(double(out.size()) * fFraction);
    size_t nDone = 0;
    while (nDone < nTarget) {
        size_t nLen = 1 + rng() % 8192;
        // The modulus must stay above 0, so clean has to be longer than the longest burst, 8192
        // bytes.
        size_t nStart = rng() % (out.size() - nLen);
        for (size_t i = 0; i < nLen; ++i)
            out[nStart + i] = uint8_t(rng());
        // Overlapping bursts count twice, and the last may pass the target by up to 8191 bytes.
        nDone += nLen;
    }
    return out;
}

Bytes Adversarial(size_t nBytes)
{
    // From a pack start code the 14-byte header and 101 packets of 20 bytes reach 2034; the next
    // packet would end at 2054, past 2048.
    static const uint8_t unit[20] = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x0E, 0x00, 0x00, 0x01, 0xBA,
                                     0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    Bytes out(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        out[i] = unit[i % sizeof unit];
    return out;
}

} // namespace bench
} // namespace pellicor

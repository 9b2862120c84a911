#include "BenchStreams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "repair/PackLayout.h"

namespace pellicor {
namespace bench {

namespace {

void PutPackHeader(uint8_t *p, int64_t llScr)
{
    const uint8_t header[14] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    std::memcpy(p, header, sizeof header);
    WriteScr(p, llScr);
}

void PutHead(uint8_t *p, uint8_t nStreamId, uint32_t nLength)
{
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = nStreamId;
    p[4] = uint8_t(nLength >> 8);
    p[5] = uint8_t(nLength);
}

void PutStamp(uint8_t *p, uint8_t nPrefix, int64_t llValue)
{
    p[0] = uint8_t(nPrefix << 4 | 1);
    p[2] = 1;
    p[4] = 1;
    WriteTimeStamp(p, llValue);
}

// A pack with one PES packet: optional PES header with a PTS (and a DTS
// when bDts), payload from rng.
Bytes PesPack(int64_t llScr, uint8_t nStreamId, bool bDts, std::mt19937 *pRng)
{
    Bytes pack(PACK_SIZE);
    uint8_t *p = pack.data();
    PutPackHeader(p, llScr);
    uint8_t *q = p + PACK_HEADER_SIZE;
    PutHead(q, nStreamId, PACK_SIZE - PACK_HEADER_SIZE - PACKET_HEAD_SIZE);
    q[6] = 0x81;
    q[7] = bDts ? 0xC0 : 0x80;
    q[8] = bDts ? 10 : 5;
    PutStamp(q + 9, bDts ? 3 : 2, llScr + 9000);
    if (bDts)
        PutStamp(q + 14, 1, llScr + 6000);
    size_t nPayload = 9 + q[8];
    if (pRng) {
        for (size_t i = PACK_HEADER_SIZE + nPayload; i < PACK_SIZE; ++i)
            p[i] = uint8_t((*pRng)());
    }
    return pack;
}

Bytes MadeUpStream(size_t nBytes)
{
    std::mt19937 rng(1);
    Bytes out;
    out.reserve(nBytes);
    int64_t llScr = 0;
    for (size_t i = 0; out.size() + PACK_SIZE <= nBytes; ++i) {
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
    Bytes pack(PACK_SIZE, 0);
    uint8_t *p = pack.data();
    PutPackHeader(p, llScr);
    // System header (18 bytes of body), PCI (980) and DSI (1018): 14 + 24 +
    // 986 + 1024 = 2048.
    uint8_t *q = p + PACK_HEADER_SIZE;
    PutHead(q, STREAM_ID_SYSTEM_HEADER, 18);
    q[6] = 0x80;
    q[7] = 0xC4;
    q[8] = 0xE1;
    q += 24;
    PutHead(q, 0xBF, 980);
    q += 986;
    PutHead(q, 0xBF, 1018);
    return pack;
}

const Bytes &CleanStream(size_t nBytes)
{
    static Bytes cache;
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
        size_t nStart = rng() % (out.size() - nLen);
        for (size_t i = 0; i < nLen; ++i)
            out[nStart + i] = uint8_t(rng());
        nDone += nLen;
    }
    return out;
}

Bytes RandomBytes(size_t nBytes, uint32_t nSeed)
{
    std::mt19937 rng(nSeed);
    Bytes out(nBytes);
    for (uint8_t &b : out)
        b = uint8_t(rng());
    return out;
}

Bytes Adversarial(size_t nBytes)
{
    static const uint8_t unit[20] = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x0E, 0x00, 0x00, 0x01, 0xBA,
                                     0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    Bytes out(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        out[i] = unit[i % sizeof unit];
    return out;
}

} // namespace bench
} // namespace pellicor

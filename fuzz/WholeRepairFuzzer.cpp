// SPDX-License-Identifier: Zlib
// A whole repair of arbitrary bytes through the exported functions. The
// target must be whole packs, each well-formed, each some source pack with
// at most its SCR, PTS and DTS bits changed, in source order; a source
// without a cell must leave no target.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FuzzChecks.h"
#include "PellicorExt.h"
#include "pellicor.h"

namespace fs = std::filesystem;
using fuzzcheck::PACK_SIZE;
using fuzzcheck::Require;

namespace {

typedef std::vector<uint8_t> Bytes;

// The stream ids whose packets carry no PES header, hence no time stamps.
bool CarriesStamps(uint8_t nId)
{
    static const uint8_t kNone[] = {0xBC, 0xBE, 0xBF, 0xF0, 0xF1, 0xF2, 0xF8, 0xFF};
    return std::memchr(kNone, nId, sizeof kNone) == nullptr;
}

void ClearStamp(uint8_t *p)
{
    p[0] &= 0xF1;
    p[1] = 0;
    p[2] &= 0x01;
    p[3] = 0;
    p[4] &= 0x01;
}

// The pack with every bit that re-stamping may change cleared: the SCR base,
// and each PTS and DTS that a packet's header declares and has room for.
// The packet chain is taken from chain, whose chain bytes the re-stamping
// leaves as they are.
Bytes Masked(const uint8_t *p, const uint8_t *chain)
{
    Bytes m(p, p + PACK_SIZE);
    m[4] &= 0xC4;
    m[5] = 0;
    m[6] &= 0x04;
    m[7] = 0;
    m[8] &= 0x07;
    // chain is a valid pack: every packet lies inside it.
    int pos = 14 + (chain[13] & 7);
    while (pos + 6 <= PACK_SIZE) {
        const int nLen = chain[pos + 4] << 8 | chain[pos + 5];
        if (nLen > 3 && CarriesStamps(chain[pos + 3]) && (chain[pos + 6] & 0xC0) == 0x80) {
            const int h = chain[pos + 8];
            const int nFlags = chain[pos + 7] >> 6;
            if (h + 3 <= nLen && ((nFlags == 2 && h >= 5) || (nFlags == 3 && h >= 10)))
                ClearStamp(&m[size_t(pos + 9)]);
            if (h + 3 <= nLen && nFlags == 3 && h >= 10)
                ClearStamp(&m[size_t(pos + 14)]);
        }
        pos += 6 + nLen;
    }
    return m;
}

fs::path WorkFile(const char *pszName)
{
    return fs::temp_directory_path() / ("pellicor-fuzz-" + std::to_string(getpid()) + "-" + pszName);
}

Bytes ReadAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    Bytes b(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(b.data()), std::streamsize(b.size()));
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const fs::path src = WorkFile("src.vob"), dst = WorkFile("dst.vob");
    {
        std::ofstream out(src, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(pData), std::streamsize(nSize));
    }
    std::error_code ec;
    fs::remove(dst, ec);

    const std::u16string srcPath = src.u16string(), dstPath = dst.u16string();
    PELLICOR_HANDLE h = Pellicor_Init(srcPath.c_str(), dstPath.c_str());
    Require(h != nullptr, "a job is made");
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = nullptr;
    PellicorExt_Configure(h, &settings);
    StartRepair(h);
    while (!PellicorExt_HasRunEnded(h))
        std::this_thread::yield();
    StopRepair(h);
    const int32_t nCode = GetRetCode(h);
    Pellicor_Uninit(h);

    Require(nCode == REPAIR_OK || nCode == REPAIR_E_NO_CELL, "a readable file ends OK or without a cell");
    if (nCode == REPAIR_E_NO_CELL) {
        Require(!fs::exists(dst), "no cell, no target");
        return 0;
    }
    const Bytes target = ReadAll(dst);
    Require(target.size() % PACK_SIZE == 0, "the target is whole packs");
    Require(target.size() >= size_t(2 * PACK_SIZE), "the first cell reaches the target");

    // Match each target pack to the earliest source pack after the one
    // matched before: a greedy match finds an order-keeping one whenever
    // there is one.
    size_t c = 0;
    for (size_t t = 0; t < target.size(); t += PACK_SIZE) {
        const uint8_t *pOut = &target[t];
        Require(fuzzcheck::IsWellFormedPack(pOut), "every target pack is well-formed");
        bool bFound = false;
        for (; c + PACK_SIZE <= nSize; ++c) {
            if (fuzzcheck::IsWellFormedPack(pData + c) && Masked(pData + c, pData + c) == Masked(pOut, pData + c)) {
                bFound = true;
                break;
            }
        }
        Require(bFound, "every target pack is a source pack, in source order, changed only in its clocks");
        c += PACK_SIZE;
    }
    fs::remove(dst, ec);
    return 0;
}

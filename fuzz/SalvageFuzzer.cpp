// SPDX-License-Identifier: Zlib
// A whole salvage repair of arbitrary bytes through the extension interface,
// source and target in memory. The target must be whole packs, each
// well-formed by the harnesses' own reading of the pack rule; a plain repair of
// the target must give it back byte for byte (no damage, no clock jump
// left); the counts must account for every source byte; a source without
// a single well-formed pack must leave nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "FuzzChecks.h"
#include "PellicorExt.h"
#include "pellicor.h"

using fuzzcheck::IsWellFormedPack;
using fuzzcheck::PACK_SIZE;
using fuzzcheck::Require;

namespace {

typedef std::vector<uint8_t> Bytes;

struct Memory {
    const Bytes *pSource;
    Bytes target;
};

int OpenNothing(void *)
{
    return 0;
}

uint32_t ReadAt(void *pContext, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
{
    const Bytes &src = *static_cast<Memory *>(pContext)->pSource;
    *pnError = 0;
    if (llOffset >= int64_t(src.size()))
        return 0;
    const size_t nCopy = std::min(size_t(nLen), src.size() - size_t(llOffset));
    std::memcpy(pBuf, src.data() + llOffset, nCopy);
    return uint32_t(nCopy);
}

int64_t Size(void *pContext)
{
    return int64_t(static_cast<Memory *>(pContext)->pSource->size());
}

uint32_t Write(void *pContext, const void *pBuf, uint32_t nLen, int *)
{
    const uint8_t *p = static_cast<const uint8_t *>(pBuf);
    static_cast<Memory *>(pContext)->target.insert(static_cast<Memory *>(pContext)->target.end(), p, p + nLen);
    return nLen;
}

// The target's copy from the source: what the plain repair sends this way
// must come out as if it had been written from the engine's buffer.
uint32_t CopyFrom(void *pContext, int64_t llOffset, uint32_t nLen, int *pnError)
{
    Memory &mem = *static_cast<Memory *>(pContext);
    *pnError = 0;
    Require(llOffset >= 0 && size_t(llOffset) + nLen <= mem.pSource->size(), "a copy asks for bytes the source has");
    const uint8_t *p = mem.pSource->data() + llOffset;
    mem.target.insert(mem.target.end(), p, p + nLen);
    return nLen;
}

struct Outcome {
    int32_t nCode;
    Bytes target;
    PellicorExtStats stats;
    PellicorExtSalvageStats salvage;
};

Outcome Repair(const Bytes &source, bool bSalvage)
{
    Memory mem = {&source, Bytes()};
    const PellicorExtSource src = {&mem, &OpenNothing, &ReadAt, &Size, nullptr};
    const PellicorExtTarget dst = {&mem, &OpenNothing, &Write, &OpenNothing, &CopyFrom};
    PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
    Require(h != nullptr, "a job is made");
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = nullptr;
    settings.pSource = &src;
    settings.pTarget = &dst;
    settings.bSalvage = bSalvage ? 1 : 0;
    PellicorExt_Configure(h, &settings);
    StartRepair(h);
    while (!PellicorExt_HasRunEnded(h))
        std::this_thread::yield();
    StopRepair(h);
    Outcome o = {GetRetCode(h), mem.target, PellicorExt_GetStats(h), PellicorExt_GetSalvageStats(h)};
    Pellicor_Uninit(h);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const Bytes source(pData, pData + nSize);
    const Outcome o = Repair(source, true);
    Require(o.nCode == REPAIR_OK || o.nCode == REPAIR_E_NO_CELL, "memory ends OK or without a cell");
    if (o.nCode == REPAIR_E_NO_CELL) {
        Require(o.target.empty(), "no cell, no target");
        for (size_t c = 0; c + PACK_SIZE <= nSize; ++c)
            Require(!IsWellFormedPack(pData + c), "no cell only without a well-formed pack");
        return 0;
    }
    Require(o.target.size() % PACK_SIZE == 0 && !o.target.empty(), "the target is whole packs");
    for (size_t t = 0; t < o.target.size(); t += PACK_SIZE)
        Require(IsWellFormedPack(&o.target[t]), "every target pack is well-formed");
    Require(o.stats.llPacksWritten * PACK_SIZE == int64_t(o.target.size()), "every pack written is counted");

    // Every source byte is kept (less padding), passed over, or lies before
    // the first pack kept or after the last.
    const int64_t llCarried = o.stats.llPacksWritten * PACK_SIZE - o.salvage.llPaddingBytes;
    Require(o.salvage.llPaddingBytes >= 0 && llCarried >= 0, "padding within the packs");
    Require(o.stats.llFirstCellPos + o.stats.llBytesSkipped + llCarried == o.stats.llCopyEnd,
            "the copy accounts for every byte up to its end");
    Require(o.stats.llCopyEnd <= int64_t(nSize), "the copy ends inside the source");

    // The target is what a plain repair keeps as it is.
    if (o.target.size() >= size_t(2 * PACK_SIZE)) {
        const Outcome again = Repair(o.target, false);
        Require(again.nCode == REPAIR_OK, "the target has a first cell");
        Require(again.target == o.target, "a plain repair of the target changes nothing");
        Require(again.stats.llDiscontinuities == 0 && again.stats.llBytesSkipped == 0, "the target scans clean");
    }
    return 0;
}

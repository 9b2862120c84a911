// SPDX-License-Identifier: Zlib
// The pack rule, the start-code skip and the re-stamping of one pack.
#include <benchmark/benchmark.h>

#include "BenchStreams.h"
#include "SourceBytes.h"
#include "repair/PackLayout.h"
#include "repair/Restamp.h"

namespace pellicor {
namespace bench {
namespace {

const size_t kScanBytes = 4 << 20;

// The pack rule at every byte offset of random bytes, as a scan without
// the start-code skip would call it.
void BM_IsValidPack_RandomEveryOffset(benchmark::State &state)
{
    const Bytes data = test::RandomBytes(kScanBytes + PACK_SIZE, 3);
    for (auto _ : state) {
        size_t nValid = 0;
        for (size_t i = 0; i < kScanBytes; ++i)
            nValid += IsValidPack(data.data() + i);
        benchmark::DoNotOptimize(nValid);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScanBytes));
}
BENCHMARK(BM_IsValidPack_RandomEveryOffset);

// The pack rule on whole valid packs, one call per 2048 bytes: the chain
// walk of every pack of a clean stream.
void BM_IsValidPack_ValidPacks(benchmark::State &state)
{
    const Bytes &data = CleanStream(64 << 20);
    const size_t nPacks = data.size() / PACK_SIZE;
    for (auto _ : state) {
        size_t nValid = 0;
        for (size_t i = 0; i < nPacks; ++i)
            nValid += IsValidPack(data.data() + i * PACK_SIZE);
        benchmark::DoNotOptimize(nValid);
        if (nValid != nPacks)
            state.SkipWithError("a pack of the clean stream is not valid");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nPacks * PACK_SIZE));
}
BENCHMARK(BM_IsValidPack_ValidPacks);

// The memchr skip to the next 00 00 01 BA, over random bytes and over the
// adversarial pattern (a start code every 20 bytes).
void StartCodeScan(benchmark::State &state, const Bytes &data)
{
    const int32_t nTo = int32_t(data.size()) - 3;
    for (auto _ : state) {
        int32_t nHits = 0;
        for (int32_t i = FindPackStartCode(data.data(), 0, nTo); i < nTo;
             i = FindPackStartCode(data.data(), i + 1, nTo))
            ++nHits;
        benchmark::DoNotOptimize(nHits);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void BM_FindPackStartCode_Random(benchmark::State &state)
{
    StartCodeScan(state, test::RandomBytes(kScanBytes, 5));
}
void BM_FindPackStartCode_Adversarial(benchmark::State &state)
{
    StartCodeScan(state, Adversarial(kScanBytes));
}
BENCHMARK(BM_FindPackStartCode_Random);
BENCHMARK(BM_FindPackStartCode_Adversarial);

// Re-stamping one pack in place with a nonzero offset.
void RestampOne(benchmark::State &state, Bytes pack)
{
    int64_t llOffset = 12345;
    for (auto _ : state) {
        RestampPack(pack.data(), llOffset);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PACK_SIZE);
}
void BM_RestampPack_Video(benchmark::State &state)
{
    RestampOne(state, VideoPack(1000000));
}
void BM_RestampPack_Nav(benchmark::State &state)
{
    RestampOne(state, NavPack(1000000));
}
BENCHMARK(BM_RestampPack_Video);
BENCHMARK(BM_RestampPack_Nav);

// Re-stamping every pack of a stream, in order.
void BM_RestampPack_Stream(benchmark::State &state)
{
    Bytes data = CleanStream(64 << 20);
    const size_t nPacks = data.size() / PACK_SIZE;
    for (auto _ : state) {
        for (size_t i = 0; i < nPacks; ++i)
            RestampPack(data.data() + i * PACK_SIZE, 12345);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nPacks * PACK_SIZE));
}
BENCHMARK(BM_RestampPack_Stream);

} // namespace
} // namespace bench
} // namespace pellicor

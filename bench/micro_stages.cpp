// SPDX-License-Identifier: Zlib
// The engine's stages run whole over memory files: the first cell search,
// the pack reader and the copy with re-stamping.
#include <benchmark/benchmark.h>

#include "BenchJob.h"
#include "BenchStreams.h"
#include "SourceBytes.h"

namespace pellicor {
namespace bench {
namespace {

const size_t kStreamBytes = 64 << 20;

const Bytes &Junk()
{
    static const Bytes data = test::RandomBytes(kStreamBytes, 9);
    return data;
}
const Bytes &AdversarialStream()
{
    static const Bytes data = Adversarial(kStreamBytes);
    return data;
}
const Bytes &DamagedStream()
{
    static const Bytes data = Damaged(CleanStream(kStreamBytes), 0.02, 20240601);
    return data;
}

// The first cell search over bytes that hold no cell: every offset is
// examined, one progress step per 2048.
void Search(benchmark::State &state, const Bytes &data)
{
    BenchJob job(data.data(), int64_t(data.size()));
    for (auto _ : state) {
        int64_t llCell = job.Search();
        benchmark::DoNotOptimize(llCell);
        if (llCell >= 0)
            state.SkipWithError("a cell was found where none should be");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void BM_FirstCellSearch_Junk(benchmark::State &state)
{
    Search(state, Junk());
}
void BM_FirstCellSearch_Adversarial(benchmark::State &state)
{
    Search(state, AdversarialStream());
}
BENCHMARK(BM_FirstCellSearch_Junk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCellSearch_Adversarial)->Unit(benchmark::kMillisecond);

// The pack reader from offset 0 to the end.
void Read(benchmark::State &state, const Bytes &data)
{
    BenchJob job(data.data(), int64_t(data.size()));
    int64_t nPacks = 0;
    for (auto _ : state) {
        nPacks = job.ReadAll();
        benchmark::DoNotOptimize(nPacks);
    }
    state.counters["packs"] = double(nPacks);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void BM_PackReader_Clean(benchmark::State &state)
{
    Read(state, CleanStream(kStreamBytes));
}
void BM_PackReader_Damaged(benchmark::State &state)
{
    Read(state, DamagedStream());
}
BENCHMARK(BM_PackReader_Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackReader_Damaged)->Unit(benchmark::kMillisecond);

// Search, read, re-stamp and write (into a sink that drops the bytes): the
// whole run of a job without the file system.
void Repair(benchmark::State &state, const Bytes &data)
{
    BenchJob job(data.data(), int64_t(data.size()));
    int64_t llWritten = 0;
    for (auto _ : state) {
        llWritten = job.Repair();
        benchmark::DoNotOptimize(llWritten);
    }
    state.counters["written"] = double(llWritten);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void BM_Repair_Clean(benchmark::State &state)
{
    Repair(state, CleanStream(kStreamBytes));
}
void BM_Repair_Damaged(benchmark::State &state)
{
    Repair(state, DamagedStream());
}
BENCHMARK(BM_Repair_Clean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repair_Damaged)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bench
} // namespace pellicor

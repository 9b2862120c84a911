/* SPDX-License-Identifier: Zlib */
// Seeded in-memory inputs for the micro-benchmarks: program streams of
// 2048-byte packs, the same stream with bursts of damage and runs of pack
// start codes whose chains break late. Random bytes come from the tests'
// RandomBytes.
#ifndef PELLICOR_BENCH_BENCHSTREAMS_H
#define PELLICOR_BENCH_BENCHSTREAMS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellicor {
namespace bench {

typedef std::vector<uint8_t> Bytes;

// nBytes of a real stream when PELLICOR_BENCH_VOB names a file of at least
// that size (whole packs from its start), else a made-up stream of NAV,
// video and audio packs whose clock jumps back every 4096 packs.
const Bytes &CleanStream(size_t nBytes);
// A copy of clean with about fFraction of its bytes overwritten in bursts of
// 1 to 8192 random bytes at unaligned offsets.
Bytes Damaged(const Bytes &clean, double fFraction, uint32_t nSeed);
// Every 20 bytes a packet head of length 14 whose body is a pack header:
// each pack start code leads a chain of about 101 heads that overshoots the
// end of its pack. No offset holds a valid pack.
Bytes Adversarial(size_t nBytes);

// One video pack: a PES packet of stream 0xE0 with PTS and DTS.
Bytes VideoPack(int64_t llScr);
// One NAV pack: system header, PCI and DSI packets.
Bytes NavPack(int64_t llScr);

} // namespace bench
} // namespace pellicor

#endif

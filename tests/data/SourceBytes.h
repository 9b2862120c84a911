/* SPDX-License-Identifier: Zlib */
// The bytes tests and benchmarks build their sources from: clean streams of
// built packs, random bytes, junk that only looks like packs here and there,
// zeros, and pieces joined.
#ifndef PELLICOR_TESTS_DATA_SOURCEBYTES_H
#define PELLICOR_TESTS_DATA_SOURCEBYTES_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "PackBuilder.h"

namespace pellicor {
namespace test {

// A clean stream: nPacks packs with SCR llScr0, llScr0 + nStep, ..., each
// holding one video PES packet with a PTS.
Bytes CleanStream(int nPacks, int64_t llScr0 = 0, int64_t llStep = 146, int32_t nRate = 25200);

// nSize random bytes from nSeed.
Bytes RandomBytes(size_t nSize, uint32_t nSeed);

// nSize random bytes (from nSeed) in which no 2048-byte stretch is a valid
// pack: planted pack start codes, some with a valid '01' byte, all fail
// later, so that scans meet many false candidates.
Bytes Junk(size_t nSize, uint64_t nSeed);

// nSize bytes of 0x00: no start code at all.
Bytes Zeros(size_t nSize);

Bytes Concat(std::initializer_list<Bytes> parts);

} // namespace test
} // namespace pellicor

#endif

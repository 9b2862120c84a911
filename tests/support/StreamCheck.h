/* SPDX-License-Identifier: Zlib */
// Comparisons of a repaired stream with its source that look past the
// clock bits a repair may rewrite.
#ifndef PELLICOR_TESTS_STREAMCHECK_H
#define PELLICOR_TESTS_STREAMCHECK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PackBuilder.h"

namespace pellicor {
namespace test {

// The bits of system_clock_reference_base in bytes 4 to 8 of a pack.
extern const uint8_t kScrFieldBits[5];
// The bits of a PTS or DTS value in its five bytes.
extern const uint8_t kStampFieldBits[5];

// Where the PTS and DTS fields lie that re-stamping may rewrite in the
// valid pack at pPack: byte offsets of their first bytes.
std::vector<size_t> StampPositions(const uint8_t *pPack);

// The pack at pPack with the SCR base and every PTS and DTS that
// re-stamping may rewrite set to 0, all other bits as they are. pPack must
// be a valid pack.
Bytes WithoutClockBits(const uint8_t *pPack);

// Matches every whole pack of target, in order, to a valid pack of source
// that equals it outside the clock bits, each at or after the end of the one
// before (the first possible offset is taken). Fails naming the first target
// pack without a match; pOffsets receives the matched source offsets.
// Also: each matched pack's PTS and DTS moved by the same amount as its
// SCR, modulo 2^33.
::testing::AssertionResult MatchesSourceInOrder(const Bytes &target, const Bytes &source,
                                                std::vector<int64_t> *pOffsets = nullptr);

} // namespace test
} // namespace pellicor

#endif

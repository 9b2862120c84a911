/* SPDX-License-Identifier: Zlib */
// Clock arithmetic of the re-stamping writer.
#ifndef PELLICOR_REPAIR_RESTAMP_H
#define PELLICOR_REPAIR_RESTAMP_H

#include <cstdint>

#include "PackLayout.h"

namespace pellicor {

const int64_t SCR_JUMP_LIMIT = 90000; // one second of the 90 kHz clock
const int32_t DEFAULT_MUX_RATE = 25200;

// The mux rates DVD-Video allows, in units of 50 bytes per second: at most
// 10.08 Mbit/s, and not so low that one pack lasts a tenth of a second.
const int32_t DVD_MAX_MUX_RATE = 25200;
const int32_t DVD_MIN_MUX_RATE = 410;

inline bool IsDvdMuxRate(int32_t nRate)
{
    return nRate >= DVD_MIN_MUX_RATE && nRate <= DVD_MAX_MUX_RATE;
}

// Ticks of the 90 kHz clock that 2048 bytes take at nRate (units of 50
// bytes per second, positive). 25200 gives 146; rates above 3686400 give 0.
inline int64_t PackDuration(int32_t nRate)
{
    return int64_t(184320000) / int64_t(nRate * 50);
}

// True when the SCR steps back or more than one second ahead.
inline bool IsDiscontinuity(int64_t llPrevScr, int64_t llScr)
{
    return llScr < llPrevScr || llScr > llPrevScr + SCR_JUMP_LIMIT;
}

// The rate that times a discontinuity: the previous pack's, else this
// pack's, else the default.
inline int32_t DiscontinuityRate(int32_t nPrevRate, int32_t nRate)
{
    return nPrevRate > 0 ? nPrevRate : nRate > 0 ? nRate : DEFAULT_MUX_RATE;
}

// The signed distance from llFrom to llTo on the 33-bit clock.
inline int64_t ClockDistance(int64_t llFrom, int64_t llTo)
{
    int64_t d = (llTo - llFrom) & CLOCK_MASK;
    return d >= CLOCK_MODULUS / 2 ? d - CLOCK_MODULUS : d;
}

// Adds llOffset to the SCR of the valid pack at p and to every PTS and DTS
// of its PES packets, each stored modulo 2^33. No byte that defines the
// packet chain changes. System headers are passed by: read as PES headers
// some of them would pass the tests and be corrupted.
void RestampPack(uint8_t *p, int64_t llOffset);

} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// What a NAV pack says of the packs of its VOBU, found by reading them:
// where its first reference pictures end, and which audio pack plays when
// it starts. Only packs that parse are looked at; a lost pack (a padding
// pack) is passed over.
#ifndef PELLICOR_DISC_STREAMSCAN_H
#define PELLICOR_DISC_STREAMSCAN_H

#include <cstdint>

#include "SectorStore.h"

namespace pellicor {
namespace disc {

// The sectors, relative to llStart, that end the VOBU's first three
// reference (I or P) pictures: where the picture after each begins. Those
// not found end with the VOBU (llEnd). False when a sector cannot be read.
bool ReferenceEnds(SectorStore &store, int64_t llStart, int64_t llEnd, uint32_t anEnds[3]);

// The offset from llNav to the pack of audio stream nStream (AC-3, DTS,
// LPCM or MPEG, its number within the title set) holding the frame that
// plays at llPtm: the last of its packs with a time stamp not past llPtm,
// before the first that is. 0 when the stream has no pack near. False when
// a sector cannot be read.
bool AudioSyncOffset(SectorStore &store, int64_t llNav, int nStream, int64_t llPtm, int64_t &llOffset);

} // namespace disc
} // namespace pellicor

#endif

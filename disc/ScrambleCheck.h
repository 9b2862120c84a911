/* SPDX-License-Identifier: Zlib */
// Whether a stream's packs are scrambled: an encrypted (CSS) disc keeps its
// pack and packet headers readable but marks each encrypted PES packet in
// its scrambling-control bits, and its payload is noise to a player. Such a
// disc is not repaired: read without a decryption library, every pack would
// be copied as it is and the result would play as garbage.
#ifndef PELLICOR_DISC_SCRAMBLECHECK_H
#define PELLICOR_DISC_SCRAMBLECHECK_H

#include <cstdint>

#include "PellicorTypes.h"

namespace pellicor {
namespace disc {

enum ScrambleVerdict {
    SCRAMBLE_CLEAR,      // no scrambled packets among those looked at
    SCRAMBLE_ENCRYPTED,  // enough of them to tell
    SCRAMBLE_READ_FAILED // the stretches looked at could not be read
};

// Looks at a few stretches of the source (its start, and three inside).
ScrambleVerdict CheckScrambling(const PellicorExtSource &source, int64_t llSize);

// The scrambled and the audio or video PES packets in one 2048-byte
// pack; a block that is no pack counts nothing.
void CountScrambledPackets(const uint8_t *pPack, int &nScrambled, int &nMedia);

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The decode check: every video picture and audio frame of an MPEG program
// stream decoded, and the stretches told where pictures or frames fail to
// decode, come out concealed, or are lost. The pack structure can be whole
// while the pictures are not (bit flips in payload), and a damaged picture
// that others are predicted from spoils them too: the check counts those
// up to the next picture that starts afresh. It links libavcodec, so only
// the command loads it, and only for --decode, never the library.
#ifndef PELLICOR_DECODE_DECODECHECK_H
#define PELLICOR_DECODE_DECODECHECK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellicor {
namespace decode {

struct DecodedStretch {
    bool bAudio = false; // audio frames; else video pictures
    double dStart = 0;   // seconds of playback from the stream's first timestamp
    double dEnd = 0;
    int64_t llCount = 0;   // pictures or frames affected
    int64_t llOffset = -1; // the byte offset of the first one's packet, where known
};

struct DecodeResult {
    int64_t llPictures = 0; // decoded, and lost between decoded ones
    int64_t llPicturesDamaged = 0;
    int64_t llAudioFrames = 0;
    int64_t llAudioDamaged = 0;
    double dDuration = 0;                   // seconds, of the video (the audio where there is none)
    double dDamagedSeconds = 0;             // of the picture stretches
    std::vector<DecodedStretch> vStretches; // pictures, then audio, each in time order
};

// Reads up to nLen bytes at llOffset into p: the count, 0 at the end, -1
// on a failure.
typedef std::function<int64_t(uint8_t *p, int64_t nLen, int64_t llOffset)> ReadAt;

// False with strError set when the stream cannot be opened as one.
bool DecodeStream(const ReadAt &read, int64_t llSize, DecodeResult &result, std::string &strError);

// The check is a module of its own, which the command loads when a run
// asks for it: libavcodec and libavformat bring some 130 shared libraries,
// and loading them cost every run about 50 ms and 20 MiB before it read a
// byte. The module's one exported symbol, PellicorDecode_Entry, gives
// DecodeStream to a command built from the same sources (the version),
// else nothing.
typedef bool (*DecodeStreamFn)(const ReadAt &read, int64_t llSize, DecodeResult &result, std::string &strError);
const int kDecodeModuleVersion = 1;
const char *const kDecodeModuleName = "pellicor-decode.so";
const char *const kDecodeModuleEntry = "PellicorDecode_Entry";
typedef DecodeStreamFn (*DecodeModuleEntryFn)(int nVersion);

} // namespace decode
} // namespace pellicor

#endif

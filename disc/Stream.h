/* SPDX-License-Identifier: Zlib */
// A source that the command puts together itself and hands to the engine
// as its own operations: files read one after the other as one stream, or
// a title set read through the disc library. Opened before the run, read
// by the engine on its worker thread, closed once the run has ended.
#ifndef PELLICOR_DISC_STREAM_H
#define PELLICOR_DISC_STREAM_H

#include <cstdint>
#include <string>

#include "PellicorTypes.h"

namespace pellicor {
namespace disc {

class Stream {
public:
    virtual ~Stream() {}
    // False with strError set to a sentence naming what failed and why.
    virtual bool Open(std::string &strError) = 0;
    // The engine's way in; valid while the stream is open.
    virtual PellicorExtSource Ops() = 0;
    // The bytes the stream holds, known once it is open.
    virtual int64_t Size() const = 0;
    virtual void Close() = 0;
};

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The command's sources that are not one file: several files read as one
// stream (--join) and the title sets of a DVD-Video folder, image or drive.
#ifndef PELLICOR_CLI_DISCSOURCES_H
#define PELLICOR_CLI_DISCSOURCES_H

#include <cstdint>
#include <string>

#include "PellicorExt.h"

namespace pellicor {
namespace disc {
class Stream;
}

namespace cli {

// Opens an adopted stream and refuses one whose packs are encrypted:
// EXIT_OK with *pllSize set to what it holds, or an exit status with
// strMessage set.
int OpenAdoptedStream(disc::Stream *pStream, int64_t *pllSize, std::string &strMessage);
PellicorExtSource AdoptedStreamOps(disc::Stream *pStream);
void CloseAdoptedStream(disc::Stream *pStream);

} // namespace cli
} // namespace pellicor

#endif

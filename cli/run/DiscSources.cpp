// SPDX-License-Identifier: Zlib
#include "DiscSources.h"

#include "ExitStatus.h"
#include "ScrambleCheck.h"
#include "Stream.h"

namespace pellicor {
namespace cli {

int OpenAdoptedStream(disc::Stream *pStream, int64_t *pllSize, std::string &strMessage)
{
    if (!pStream->Open(strMessage))
        return EXIT_SOURCE;
    *pllSize = pStream->Size();
    switch (disc::CheckScrambling(pStream->Ops(), pStream->Size())) {
    case disc::SCRAMBLE_ENCRYPTED:
        strMessage = "its packs are encrypted (CSS): this command reads no encrypted disc, and a copy of the "
                     "scrambled packs would play as garbage; decrypt it with a player's tools first";
        return EXIT_ENCRYPTED;
    case disc::SCRAMBLE_READ_FAILED:
        // Four stretches spread over the stream, none readable: a disc
        // damaged throughout, or a drive that keeps encrypted sectors to
        // players that unlocked them.
        strMessage = "no part of it can be read: the disc is encrypted (CSS), which this command cannot unlock, "
                     "or damaged throughout";
        return EXIT_READ;
    default: return EXIT_OK;
    }
}

PellicorExtSource AdoptedStreamOps(disc::Stream *pStream)
{
    return pStream->Ops();
}

void CloseAdoptedStream(disc::Stream *pStream)
{
    pStream->Close();
}

} // namespace cli
} // namespace pellicor

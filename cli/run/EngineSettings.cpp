// SPDX-License-Identifier: Zlib
#include "EngineSettings.h"

namespace pellicor {
namespace cli {

PellicorExtSettings EngineSettings(const Options &options)
{
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    if (!options.bVerbose)
        settings.pfnDiagnostic = nullptr;
    settings.bRescue = options.bRescue;
    settings.nRescueRetries = options.nRetries;
    settings.llRescueTimeLimitMillis = int64_t(options.dTimeLimit * 1000);
    settings.bSalvage = options.bSalvage;
    settings.nClockStart = options.bKeepClock ? PELLICOR_EXT_CLOCK_KEEP : PELLICOR_EXT_CLOCK_FROM_ZERO;
    // A stream kept on its own clock is one that joins its neighbours: the
    // clocks a new VOB of the disc starts are kept with it, and its streams
    // go on from their own stamps across every other jump.
    settings.bKeepVobClocks = options.bKeepClock;
    settings.bAlignStreams = options.bKeepClock;
    return settings;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "RunSettings.h"

#include <cstdio>

#include "../platform/Environment.h"

namespace pellicor {

static void WriteLineToStdout(void *, const char *pszLine)
{
    std::fputs(pszLine, stdout);
}

void DefaultSettings(PellicorExtSettings *pSettings)
{
    *pSettings = PellicorExtSettings();
    pSettings->pfnDiagnostic = &WriteLineToStdout;
    pSettings->nRescueRetries = 1;
    pSettings->nClockStart = PELLICOR_EXT_CLOCK_FROM_ZERO;
}

// Read at load, before any host thread can make a job, so that a job never
// races the environment and every job of the process behaves alike.
static const bool kbHostLinesOff = platform::EnvironmentIs("PELLICOR_DIAGNOSTICS", "off");

void HostDefaultSettings(PellicorExtSettings *pSettings)
{
    DefaultSettings(pSettings);
    if (kbHostLinesOff)
        pSettings->pfnDiagnostic = nullptr;
}

RunSettings RunSettings::From(const PellicorExtSettings &s)
{
    RunSettings r = RunSettings();
    r.pfnDiagnostic = s.pfnDiagnostic;
    r.pDiagnosticContext = s.pDiagnosticContext;
    r.bRescue = s.bRescue != 0;
    r.nRescueRetries = s.nRescueRetries < 0 ? 0 : s.nRescueRetries;
    r.dRescueTimeLimit = s.llRescueTimeLimitMillis > 0 ? double(s.llRescueTimeLimitMillis) / 1000 : 0;
    r.bDryRun = s.bDryRun != 0;
    r.bSalvage = s.bSalvage != 0;
    r.bKeepClock = s.nClockStart == PELLICOR_EXT_CLOCK_KEEP;
    r.bHasSourceOps = s.pSource != nullptr;
    if (s.pSource)
        r.sourceOps = *s.pSource;
    r.bHasTargetOps = s.pTarget != nullptr;
    if (s.pTarget)
        r.targetOps = *s.pTarget;
    if (s.pObserver)
        r.observer = *s.pObserver;
    return r;
}

} // namespace pellicor

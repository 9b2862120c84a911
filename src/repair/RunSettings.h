/* SPDX-License-Identifier: Zlib */
// What a run is told to do: the host's PellicorExtSettings as the engine
// reads them, held by value, with the tool's source, target and observer
// copied in, so that a run's copy depends on nothing the host may change.
#ifndef PELLICOR_REPAIR_RUNSETTINGS_H
#define PELLICOR_REPAIR_RUNSETTINGS_H

#include "../api/PellicorTypes.h"

namespace pellicor {

struct RunSettings {
    PellicorExtDiagnosticFn pfnDiagnostic; // NULL: silent
    void *pDiagnosticContext;
    bool bRescue;
    int nRescueRetries;      // at least 0
    double dRescueTimeLimit; // seconds; 0: none
    bool bDryRun;
    bool bSalvage;
    bool bKeepClock; // the first pack's SCR starts the clock as it is
    bool bHasSourceOps;
    PellicorExtSource sourceOps;
    bool bHasTargetOps;
    PellicorExtTarget targetOps;
    PellicorExtObserver observer; // all NULL when none was given

    // The engine's reading of the host's settings.
    static RunSettings From(const PellicorExtSettings &settings);
};

// The settings of a job nobody configured: diagnostic lines to standard
// output, every stage off.
void DefaultSettings(PellicorExtSettings *pSettings);
// What a job made by Pellicor_Init starts with: the same, but silent when
// the process was started with PELLICOR_DIAGNOSTICS=off (read once, when
// the library is loaded), for hosts whose standard output is a channel to
// another program.
void HostDefaultSettings(PellicorExtSettings *pSettings);

} // namespace pellicor

#endif

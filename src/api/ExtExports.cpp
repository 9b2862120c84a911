// SPDX-License-Identifier: Zlib
// The extension interface for our own tools (PellicorExt.h): thin shells
// over the job, like the exports. Each one catches whatever the engine
// might throw, so that nothing crosses into a C caller; a NULL handle is
// accepted.
#include "PellicorExt.h"

#include "../repair/VOBFileRepair.h"

using pellicor::CVOBFileRepair;

static CVOBFileRepair *Job(PELLICOR_HANDLE hJob)
{
    return reinterpret_cast<CVOBFileRepair *>(hJob);
}

// What the job's getter pfnGet says, or fallback for a NULL handle or
// should it throw.
template <typename T> static T Ask(PELLICOR_HANDLE hJob, T (CVOBFileRepair::*pfnGet)() const, const T &fallback)
{
    try {
        if (hJob)
            return (Job(hJob)->*pfnGet)();
    } catch (...) {
    }
    return fallback;
}

extern "C" {

void PellicorExt_DefaultSettings(PellicorExtSettings *pSettings) PELLICOR_EXT_NOTHROW
{
    if (pSettings)
        pellicor::DefaultSettings(pSettings);
}

int32_t PellicorExt_Configure(PELLICOR_HANDLE hJob, const PellicorExtSettings *pSettings) PELLICOR_EXT_NOTHROW
{
    if (!hJob)
        return PELLICOR_EXT_E_NULL_HANDLE;
    if (!pSettings)
        return PELLICOR_EXT_E_NULL_SETTINGS;
    try {
        return Job(hJob)->Configure(*pSettings);
    } catch (...) {
        // Taking the job lock is all that could throw: the settings stay.
        return PELLICOR_EXT_E_RUN_LIVE;
    }
}

int PellicorExt_HasRunEnded(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW
{
    try {
        return !hJob || !Job(hJob)->IsLive() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

PellicorExtStats PellicorExt_GetStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW
{
    return Ask(hJob, &CVOBFileRepair::GetStats, PellicorExtStats{0, -1, 0, 0, 0, 0});
}

PellicorExtSalvageStats PellicorExt_GetSalvageStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW
{
    return Ask(hJob, &CVOBFileRepair::GetSalvageStats, PellicorExtSalvageStats());
}

PellicorExtLayoutStats PellicorExt_GetLayoutStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW
{
    return Ask(hJob, &CVOBFileRepair::GetLayoutStats, PellicorExtLayoutStats());
}

PellicorExtError PellicorExt_GetLastError(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW
{
    return Ask(hJob, &CVOBFileRepair::GetLastError, PellicorExtError{PELLICOR_EXT_STAGE_NONE, 0});
}

size_t PellicorExt_GetRescueAreas(PELLICOR_HANDLE hJob, PellicorExtRescueArea *pOut, size_t nMax) PELLICOR_EXT_NOTHROW
{
    try {
        if (!hJob)
            return 0;
        const std::vector<pellicor::RescueArea> &v = Job(hJob)->GetRescueAreas();
        for (size_t i = 0; i < v.size() && i < nMax; ++i) {
            pOut[i].llOffset = v[i].llOffset;
            pOut[i].llLength = v[i].llLength;
            pOut[i].nStatus = v[i].cStatus;
        }
        return v.size();
    } catch (...) {
        return 0;
    }
}

} // extern "C"

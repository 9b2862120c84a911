// SPDX-License-Identifier: Zlib
// The extension interface for our own tools (PellicorExt.h): thin shells
// over the job, like the exports. No exception leaves them; a NULL handle
// is accepted.
#include "PellicorExt.h"

#include "../file/FileEx.h"
#include "../repair/VOBFileRepair.h"

using pellicor::CVOBFileRepair;

static CVOBFileRepair *Job(PELLICOR_HANDLE hJob)
{
    return reinterpret_cast<CVOBFileRepair *>(hJob);
}

extern "C" {

void PellicorExt_SetDiagnosticSink(PELLICOR_HANDLE hJob, PellicorExtDiagnosticFn pfnLine, void *pContext)
{
    if (hJob)
        Job(hJob)->SetDiagnosticSink(pfnLine, pContext);
}

void PellicorExt_SetDiagnostics(PELLICOR_HANDLE hJob, FILE *fp)
{
    if (hJob)
        Job(hJob)->SetDiagnosticStream(fp);
}

void PellicorExt_SetRescue(PELLICOR_HANDLE hJob, int bRescue)
{
    if (hJob)
        Job(hJob)->SetRescue(bRescue != 0);
}

void PellicorExt_SetDryRun(PELLICOR_HANDLE hJob, int bDryRun)
{
    if (hJob)
        Job(hJob)->SetDryRun(bDryRun != 0);
}

void PellicorExt_SetClockStart(PELLICOR_HANDLE hJob, int nMode)
{
    if (hJob)
        Job(hJob)->SetKeepClock(nMode == PELLICOR_EXT_CLOCK_KEEP);
}

void PellicorExt_SetSalvage(PELLICOR_HANDLE hJob, int bSalvage)
{
    if (hJob)
        Job(hJob)->SetSalvage(bSalvage != 0);
}

void PellicorExt_SetSource(PELLICOR_HANDLE hJob, const PellicorExtSource *pSource)
{
    if (hJob)
        Job(hJob)->SetSource(pSource);
}

void PellicorExt_SetTarget(PELLICOR_HANDLE hJob, const PellicorExtTarget *pTarget)
{
    if (hJob)
        Job(hJob)->SetTarget(pTarget);
}

void PellicorExt_SetObserver(PELLICOR_HANDLE hJob, const PellicorExtObserver *pObserver)
{
    if (hJob)
        Job(hJob)->SetObserver(pObserver);
}

int PellicorExt_HasRunEnded(PELLICOR_HANDLE hJob)
{
    return !hJob || !Job(hJob)->IsLive() ? 1 : 0;
}

PellicorExtStats PellicorExt_GetStats(PELLICOR_HANDLE hJob)
{
    if (!hJob) {
        PellicorExtStats none = {0, -1, 0, 0, 0, 0};
        return none;
    }
    return Job(hJob)->GetStats();
}

PellicorExtSalvageStats PellicorExt_GetSalvageStats(PELLICOR_HANDLE hJob)
{
    if (!hJob) {
        PellicorExtSalvageStats none = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        return none;
    }
    return Job(hJob)->GetSalvageStats();
}

PellicorExtError PellicorExt_GetLastError(PELLICOR_HANDLE hJob)
{
    if (!hJob) {
        PellicorExtError none = {PELLICOR_EXT_STAGE_NONE, 0};
        return none;
    }
    return Job(hJob)->GetLastError();
}

size_t PellicorExt_GetUnreadable(PELLICOR_HANDLE hJob, PellicorExtSectorRange *pOut, size_t nMax)
{
    if (!hJob)
        return 0;
    const std::vector<pellicor::SectorRange> &v = Job(hJob)->GetUnreadable();
    for (size_t i = 0; i < v.size() && i < nMax; ++i) {
        pOut[i].llOffset = v[i].llOffset;
        pOut[i].llCount = v[i].llCount;
    }
    return v.size();
}

void PellicorExt_SetRescueLimits(PELLICOR_HANDLE hJob, int32_t nRetries, int64_t llTimeLimitMillis)
{
    if (hJob)
        Job(hJob)->SetRescueLimits(nRetries, llTimeLimitMillis > 0 ? double(llTimeLimitMillis) / 1000 : 0);
}

size_t PellicorExt_GetRescueAreas(PELLICOR_HANDLE hJob, PellicorExtRescueArea *pOut, size_t nMax)
{
    if (!hJob)
        return 0;
    const std::vector<pellicor::RescueArea> &v = Job(hJob)->GetRescueAreas();
    for (size_t i = 0; i < v.size() && i < nMax; ++i) {
        pOut[i].llOffset = v[i].llOffset;
        pOut[i].llLength = v[i].llLength;
        pOut[i].nStatus = v[i].cStatus;
    }
    return v.size();
}

int PellicorExt_IsDiscImageMemberPath(const pellicor_char16 *pszPath)
{
    try {
        return pszPath && pellicor::IsDiscImageMemberPath(pszPath) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"

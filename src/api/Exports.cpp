// SPDX-License-Identifier: Zlib
// The eight exported functions: thin shells over one repair job each. No
// exception leaves them; a NULL handle is accepted and does nothing.
#include <new>

#include "../repair/VOBFileRepair.h"
#include "pellicor.h"

using pellicor::CVOBFileRepair;

static CVOBFileRepair *Job(PELLICOR_HANDLE hJob)
{
    return reinterpret_cast<CVOBFileRepair *>(hJob);
}

extern "C" {

PELLICOR_API PELLICOR_HANDLE PELLICOR_CALL Pellicor_Init(const pellicor_char16 *pszSrcPath,
                                                         const pellicor_char16 *pszDstPath)
{
    try {
        CVOBFileRepair *pJob = new (std::nothrow) CVOBFileRepair(pszSrcPath, pszDstPath);
        if (pJob && !pJob->IsReady()) {
            delete pJob;
            pJob = nullptr;
        }
        return reinterpret_cast<PELLICOR_HANDLE>(pJob);
    } catch (...) {
        return nullptr;
    }
}

// StartRepair, StopRepair and Pellicor_Uninit wait for the job's worker:
// called from its callback, on that very thread, they would wait for
// themselves for ever. Such calls are refused, and a stop is only asked for.

PELLICOR_API PELLICOR_BOOL PELLICOR_CALL Pellicor_Uninit(PELLICOR_HANDLE hJob)
{
    try {
        if (hJob && Job(hJob)->IsWorkerThread())
            return 0;
        delete Job(hJob);
    } catch (...) {
    }
    return 1;
}

PELLICOR_API PELLICOR_BOOL PELLICOR_CALL StartRepair(PELLICOR_HANDLE hJob)
{
    try {
        if (hJob && Job(hJob)->IsWorkerThread())
            return 0;
        if (hJob)
            Job(hJob)->StartRun();
    } catch (...) {
    }
    return 1;
}

PELLICOR_API PELLICOR_BOOL PELLICOR_CALL StopRepair(PELLICOR_HANDLE hJob)
{
    try {
        if (hJob && Job(hJob)->IsWorkerThread())
            Job(hJob)->RequestStop();
        else if (hJob)
            Job(hJob)->Stop();
    } catch (...) {
    }
    return 1;
}

PELLICOR_API PELLICOR_BOOL PELLICOR_CALL SetProcPercRange(PELLICOR_HANDLE hJob, int32_t nLow, int32_t nHigh)
{
    try {
        if (hJob)
            Job(hJob)->SetRange(nLow, nHigh);
    } catch (...) {
    }
    return 1;
}

PELLICOR_API int32_t PELLICOR_CALL GetProcPercValue(PELLICOR_HANDLE hJob)
{
    try {
        return hJob ? Job(hJob)->GetProgress() : 0;
    } catch (...) {
        return 0;
    }
}

PELLICOR_API int32_t PELLICOR_CALL GetRetCode(PELLICOR_HANDLE hJob)
{
    try {
        return hJob ? Job(hJob)->GetRetCodeLocked() : 0;
    } catch (...) {
        return 0;
    }
}

PELLICOR_API void PELLICOR_CALL SetCallback(PELLICOR_HANDLE hJob, RepairCallback pfnCallback, void *pUserData)
{
    if (hJob && pfnCallback)
        Job(hJob)->SetCallback(pfnCallback, pUserData);
}

} // extern "C"

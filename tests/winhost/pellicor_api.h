/* SPDX-License-Identifier: Zlib */
/* The eight exported functions as a table of pointers, so that one piece
 * of host code drives the library however it was reached: resolved by name
 * from Pellicor.dll, or linked directly on POSIX. */
#ifndef WINHOST_PELLICOR_API_H
#define WINHOST_PELLICOR_API_H

#include "pellicor.h"

typedef struct PellicorApi {
    PELLICOR_HANDLE(PELLICOR_CALL *Init)(const pellicor_char16 *pszSrc, const pellicor_char16 *pszDst);
    PELLICOR_BOOL(PELLICOR_CALL *Uninit)(PELLICOR_HANDLE hJob);
    PELLICOR_BOOL(PELLICOR_CALL *StartRepair)(PELLICOR_HANDLE hJob);
    PELLICOR_BOOL(PELLICOR_CALL *StopRepair)(PELLICOR_HANDLE hJob);
    PELLICOR_BOOL(PELLICOR_CALL *SetProcPercRange)(PELLICOR_HANDLE hJob, int32_t nLow, int32_t nHigh);
    int32_t(PELLICOR_CALL *GetProcPercValue)(PELLICOR_HANDLE hJob);
    int32_t(PELLICOR_CALL *GetRetCode)(PELLICOR_HANDLE hJob);
    void(PELLICOR_CALL *SetCallback)(PELLICOR_HANDLE hJob, RepairCallback pfn, void *pUser);
} PellicorApi;

#endif

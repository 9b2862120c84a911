/* SPDX-License-Identifier: Zlib */
/* The eight exported functions as a table of pointers, so that one piece
 * of host code drives the library however it was reached: resolved by name
 * from Pellicor.dll, or linked directly on POSIX. */
#ifndef WINHOST_PELLICOR_API_H
#define WINHOST_PELLICOR_API_H

#include "pellicor.h"

/* The header's own pointer types: a host that resolves the functions by
 * name uses exactly these. */
typedef struct PellicorApi {
    PFN_Pellicor_Init Init;
    PFN_Pellicor_Uninit Uninit;
    PFN_StartRepair StartRepair;
    PFN_StopRepair StopRepair;
    PFN_SetProcPercRange SetProcPercRange;
    PFN_GetProcPercValue GetProcPercValue;
    PFN_GetRetCode GetRetCode;
    PFN_SetCallback SetCallback;
} PellicorApi;

#endif

/* SPDX-License-Identifier: Zlib */
/* A small host of Pellicor.dll: repairs SOURCE into TARGET, shows the
 * progress, and exits with 0 when the repair succeeded.
 *   host SOURCE.VOB TARGET.VOB
 * MinGW-w64:  i686-w64-mingw32-gcc -municode -I include example/host.c -L lib -lPellicor -o host.exe
 * MSVC:       cl /W4 /I include example\host.c lib\Pellicor.lib
 * Or resolve the eight functions with GetProcAddress (the header's PFN_
 * types). Pellicor.dll must lie beside host.exe or on the DLL search path. */
#include <stdio.h>
#include <windows.h>

#include "pellicor.h"

/* Runs on the job's worker thread at time-critical priority: keep it
 * short, and never call StartRepair, StopRepair or Pellicor_Uninit of the
 * same job from here. */
static int32_t PELLICOR_CALL OnEvent(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser)
{
    (void)llValue;
    (void)nReserved;
    if (nEvent == REPAIR_EVENT_DONE)
        SetEvent((HANDLE)pUser);
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    PELLICOR_HANDLE hJob;
    HANDLE hDone;
    int32_t nCode;

    if (argc != 3) {
        fprintf(stderr, "usage: host SOURCE.VOB TARGET.VOB\n");
        return 2;
    }
    hDone = CreateEventW(NULL, TRUE, FALSE, NULL);
    hJob = Pellicor_Init(argv[1], argv[2]);
    if (!hDone || !hJob) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    SetProcPercRange(hJob, 0, 100);
    SetCallback(hJob, OnEvent, hDone);
    StartRepair(hJob);

    /* A run that fails before its copy sends no event: watch the code too. */
    while (WaitForSingleObject(hDone, 250) == WAIT_TIMEOUT && GetRetCode(hJob) >= 0)
        fprintf(stderr, "\r%3ld %%", (long)GetProcPercValue(hJob));
    /* Waits until the worker has closed both files. */
    StopRepair(hJob);
    nCode = GetRetCode(hJob);
    Pellicor_Uninit(hJob);
    CloseHandle(hDone);

    fprintf(stderr, "\r%s\n", PellicorRetCodeName(nCode));
    return nCode == REPAIR_OK ? 0 : 1;
}

/* SPDX-License-Identifier: Zlib */
/* Stopping, restarting and destroying a job in the middle of a long run.
 * The run is long because its source has a hole of zeros that the pack
 * reader crosses byte by byte. */
#include <stdio.h>

#include "winhost.h"

#define PACK 2048

int CheckLifecycle(Host *pHost)
{
    const PellicorApi *a = &pHost->api;
    wchar_t wszSrc[WH_PATH], wszDst[WH_PATH], wszRef[WH_PATH];
    EventTrace trace;
    PELLICOR_HANDLE hJob;
    int bSparse = 0;
    int32_t nCode;
    int64_t llSize, llRef;
    LONG nEvents;

    PathJoin(wszSrc, pHost->wszWork, L"long-source.vob");
    PathJoin(wszDst, pHost->wszWork, L"long-target.vob");
    PathJoin(wszRef, pHost->wszCases, L"clean-ntsc.native.vob");
    llRef = FileSize(wszRef);
    DeleteFileW(wszDst);
    if (!Check(pHost, MakeHoleySource(pHost, wszSrc, 400, (int64_t)1 << 30, 0, 0, &bSparse) == 0,
               "a source with a hole of 1 GiB after 400 packs"))
        return pHost->nFailures;
    ZeroMemory(&trace, sizeof trace);

    /* A job that never ran stops at once. */
    hJob = a->Init(wszSrc, wszDst);
    Check(pHost, a->StopRepair(hJob) == 1 && a->GetRetCode(hJob) == REPAIR_OK && !FileExists(wszDst),
          "StopRepair on a job that never ran returns 1 and touches nothing");

    /* StopRepair in the middle of the run. */
    TraceReset(&trace, 0, 100, 10);
    TraceUse(&trace);
    a->SetCallback(hJob, HostCallback(), (void *)(uintptr_t)trace.nUser);
    a->StartRepair(hJob);
    Check(pHost, WaitForSingleObject(trace.hReached, 60000) == WAIT_OBJECT_0, "the run sends its tenth progress event");
    a->StopRepair(hJob);
    nCode = a->GetRetCode(hJob);
    llSize = FileSize(wszDst);
    nEvents = trace.nProgress + trace.nDone;
    Check(pHost, nCode == REPAIR_E_ABORTED && trace.nDone == 1,
          "StopRepair mid-run: %s, and REPAIR_EVENT_DONE still came", PellicorRetCodeName(nCode));
    Check(pHost, llSize >= 9 * PACK && llSize < llRef && llSize % PACK == 0 && IsPrefixOf(wszDst, wszRef),
          "the stopped target holds %ld whole packs, the start of the full target", (long)(llSize / PACK));
    Sleep(100);
    Check(pHost, trace.nProgress + trace.nDone == nEvents, "no event after StopRepair returned");

    /* StartRepair on a running job: the first run ends, a fresh one runs.
     * The fresh run is held in its first callback, so that it is surely
     * going while its open source is tried. */
    TraceReset(&trace, 0, 100, 10);
    a->StartRepair(hJob);
    Check(pHost, WaitForSingleObject(trace.hReached, 60000) == WAIT_OBJECT_0, "a new run is going");
    InterlockedExchange(&trace.bHoldNextRun, 1);
    a->StartRepair(hJob);
    nEvents = trace.nDone;
    nCode = a->GetRetCode(hJob);
    Check(pHost, nEvents == 1 && nCode == REPAIR_OK,
          "StartRepair on a running job returns after that run ended (its REPAIR_EVENT_DONE came), code reset to %s",
          PellicorRetCodeName(nCode));
    Check(pHost, WaitForSingleObject(trace.hHeld, 60000) == WAIT_OBJECT_0, "the restarted run sends its first event");
    /* Open files refuse an exclusive deletion: what the last check relies on. */
    Check(pHost, !DeleteFileW(wszSrc) && FileExists(wszSrc), "a running job's source cannot be deleted (error %lu)",
          GetLastError());
    SetEvent(trace.hRelease);
    {
        DWORD dwStart = GetTickCount();
        while (trace.nDone < 2 && a->GetRetCode(hJob) >= 0 && GetTickCount() - dwStart < 600000)
            Sleep(5);
    }
    Check(pHost, trace.nDone == 2, "the restarted run ends");
    a->StopRepair(hJob);
    nCode = a->GetRetCode(hJob);
    Check(pHost, nCode == REPAIR_OK && SameBytes(wszDst, wszRef),
          "the restarted run: %s, its target equals the native build's", PellicorRetCodeName(nCode));

    /* Pellicor_Uninit right after StartRepair. */
    TraceReset(&trace, 0, 100, 0);
    a->StartRepair(hJob);
    Check(pHost, a->Uninit(hJob) == 1, "Pellicor_Uninit right after StartRepair returns 1");
    nEvents = trace.nProgress + trace.nDone;
    Sleep(200);
    Check(pHost, trace.nProgress + trace.nDone == nEvents, "no event after Pellicor_Uninit returned (%ld before)",
          (long)nEvents);
    /* Both files are closed: their exclusive deletion succeeds. */
    Check(pHost, (DeleteFileW(wszDst) || !FileExists(wszDst)) && DeleteFileW(wszSrc),
          "source and target are closed once Pellicor_Uninit returned");
    return pHost->nFailures;
}

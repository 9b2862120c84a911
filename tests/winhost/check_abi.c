/* SPDX-License-Identifier: Zlib */
/* The calling contract at the boundary, seen from the host: every export
 * is a stdcall function that removes its own arguments and keeps the
 * callee-saved registers, and the callback is called with five 32-bit
 * words on the worker thread at time-critical priority. */
#include <stdio.h>
#include <stdlib.h>

#include "stack_probe.h"
#include "winhost.h"

/* Controls for the probe itself: it must tell the two conventions apart. */
static uint32_t __cdecl CdeclPair(uint32_t a, uint32_t b)
{
    return a + b;
}
static uint32_t __stdcall StdcallPair(uint32_t a, uint32_t b)
{
    return a + b;
}

typedef struct ExportTally {
    int nCalls;
    int nUnbalanced;
    int nClobbered;
} ExportTally;

/* Indexed by the same EX_ numbers as apExports and the export names. It collects over all of
   CheckAbi, which judges it at the end. */
static ExportTally g_aTally[8];

/* Calls export nIndex with up to three stack words and tallies what the
 * probe saw. */
static uint32_t Call(Host *pHost, int nIndex, uint32_t nCount, uint32_t a0, uint32_t a1, uint32_t a2)
{
    uint32_t aArgs[3];
    ProbeResult r;
    aArgs[0] = a0;
    aArgs[1] = a1;
    aArgs[2] = a2;
    probe_call(pHost->apExports[nIndex], aArgs, nCount, &r);
    ++g_aTally[nIndex].nCalls;
    /* A shift of 0 means the callee removed exactly the words pushed for it. */
    if (r.nEspShift != 0)
        ++g_aTally[nIndex].nUnbalanced;
    if (r.nClobbered != 0)
        ++g_aTally[nIndex].nClobbered;
    return r.nEax;
}

static void CheckProbe(Host *pHost, EventTrace *pTrace)
{
    uint32_t aArgs[5] = {40, 2, 0, 0, 0};
    ProbeResult rc, rs, rcb;
    probe_call((const void *)CdeclPair, aArgs, 2, &rc);
    probe_call((const void *)StdcallPair, aArgs, 2, &rs);
    /* Two 4-byte arguments left behind show as -8. Without this control a probe that always
       reported 0 would let every export pass. */
    Check(pHost, rc.nEax == 42 && rc.nEspShift == -8 && rs.nEax == 42 && rs.nEspShift == 0,
          "the probe sees a cdecl callee leave its 8 bytes (%ld) and a stdcall callee remove them (%ld)",
          (long)rc.nEspShift, (long)rs.nEspShift);
    /* The host's own callback, called as the library calls it. */
    TraceReset(pTrace, 0, 100, 0);
    TraceUse(pTrace);
    /* The words are event, value low, value high, reserved and user. Words 2 and 3 keep their 0,
       so the value reads as 100. */
    aArgs[0] = REPAIR_EVENT_DONE;
    aArgs[1] = 100;
    aArgs[4] = pTrace->nUser;
    probe_call((const void *)probe_callback, aArgs, 5, &rcb);
    Check(pHost, rcb.nEspShift == 0 && rcb.nClobbered == 0 && pTrace->nDone == 1 && pTrace->llDoneValue == 100,
          "the host's callback takes five stack words and removes all 20 bytes itself (%ld left)", (long)rcb.nEspShift);
}

static void CheckNullHandle(Host *pHost)
{
    uint32_t cb = (uint32_t)(uintptr_t)HostCallback();
    /* Only the low byte of EAX carries a one-byte boolean and the rest may hold anything, hence
       the mask. The getters are compared in full. */
    int bOk = (Call(pHost, EX_UNINIT, 1, 0, 0, 0) & 0xFF) == 1;
    /* The &= form still makes each call after an earlier one has failed, so the tally covers all
       of these exports. */
    bOk &= (Call(pHost, EX_START, 1, 0, 0, 0) & 0xFF) == 1;
    bOk &= (Call(pHost, EX_STOP, 1, 0, 0, 0) & 0xFF) == 1;
    bOk &= (Call(pHost, EX_RANGE, 3, 0, (uint32_t)-10, (uint32_t)-3) & 0xFF) == 1;
    bOk &= Call(pHost, EX_PROGRESS, 1, 0, 0, 0) == 0;
    bOk &= Call(pHost, EX_RETCODE, 1, 0, 0, 0) == 0;
    /* Its return value is not looked at; the call counts only for stack and registers. */
    Call(pHost, EX_CALLBACK, 3, 0, cb, 7);
    Check(pHost, bOk, "with a NULL handle the four boolean exports return 1 and the two getters 0");
}

/* A run of clean-ntsc's source, every call through the probe. */
static void ProbedRun(Host *pHost, uint32_t hJob, EventTrace *pTrace)
{
    DWORD dwStart = GetTickCount();
    uint32_t cb = (uint32_t)(uintptr_t)HostCallback();
    TraceUse(pTrace);
    /* The job gets the trace's own range, so the trace must be reset to the wanted range before
       this function is called. */
    Call(pHost, EX_RANGE, 3, hJob, (uint32_t)pTrace->nLow, (uint32_t)pTrace->nHigh);
    Call(pHost, EX_CALLBACK, 3, hJob, cb, pTrace->nUser);
    Call(pHost, EX_START, 1, hJob, 0, 0);
    /* The 1 ms wait paces the loop, and the two getters are thereby probed while the worker runs.
       The unsigned tick difference stays right when the counter wraps. After 120 seconds the loop
       gives up without a failure of its own; CheckEvents then reports the missing
       REPAIR_EVENT_DONE. */
    while (WaitForSingleObject(pTrace->hDone, 1) != WAIT_OBJECT_0 && GetTickCount() - dwStart < 120000) {
        Call(pHost, EX_PROGRESS, 1, hJob, 0, 0);
        Call(pHost, EX_RETCODE, 1, hJob, 0, 0);
    }
    Call(pHost, EX_STOP, 1, hJob, 0, 0);
}

static void CheckEvents(Host *pHost, const EventTrace *t, const char *pszRun)
{
    Check(pHost, t->nProgress > 0 && t->nDone == 1 && t->nDoneNotLast == 0 && t->nBadEvent == 0,
          "%s: %ld progress events, then exactly one REPAIR_EVENT_DONE, last", pszRun, (long)t->nProgress,
          (long)t->nDone);
    Check(pHost, t->nBadReserved == 0 && t->nBadUser == 0,
          "%s: reserved word 0 and the host's user value 0x%08lx in every event", pszRun, (unsigned long)t->nUser);
    Check(pHost, t->nBadSign == 0 && t->nOutOfRange == 0,
          "%s: every value arrives as low and high half of its sign extension, inside the range %ld to %ld", pszRun,
          (long)t->nLow, (long)t->nHigh);
    /* The high half follows from the sign: an end of -3 needs 0xFFFFFFFF and an end of 100 needs
       0. */
    Check(pHost, t->llDoneValue == t->nHigh && t->nLastHi == (t->nHigh < 0 ? 0xFFFFFFFFu : 0u),
          "%s: REPAIR_EVENT_DONE carries the high end %ld, high half 0x%08lx", pszRun, (long)t->nHigh,
          (unsigned long)t->nLastHi);
    Check(pHost, t->nOnHostThread == 0, "%s: no event on the host's thread", pszRun);
    Check(pHost, t->nNotCritical == 0,
          "%s: every event at THREAD_PRIORITY_TIME_CRITICAL (%ld below, first at event %ld)", pszRun,
          (long)t->nNotCritical, (long)t->nNotCriticalFirst);
    /* If both sides or neither removed the 20 bytes of arguments, ESP would move by 20 with each
       event, and later callbacks would be entered at another depth. */
    Check(pHost, t->nEspDrift == 0 && t->nOutsideDll == 0,
          "%s: the caller in Pellicor.dll restores its stack after each stdcall callback (ESP at entry constant)",
          pszRun);
}

int CheckAbi(Host *pHost)
{
    wchar_t wszSrc[WH_PATH], wszDst[WH_PATH], wszRef[WH_PATH];
    EventTrace trace;
    uint32_t hJob;
    int32_t nCode, nProgress;
    int i;
    ZeroMemory(&trace, sizeof trace);

    Check(pHost,
          GetProcAddress(pHost->hDll, "StartRepair@4") == NULL && GetProcAddress(pHost->hDll, "_StartRepair@4") == NULL,
          "no decorated name is exported beside the undecorated ones");
    CheckProbe(pHost, &trace);
    CheckNullHandle(pHost);

    /* A job without paths: the run ends at once, without an event. */
    TraceReset(&trace, 0, 100, 0);
    TraceUse(&trace);
    hJob = Call(pHost, EX_INIT, 2, 0, 0, 0);
    Call(pHost, EX_CALLBACK, 3, hJob, (uint32_t)(uintptr_t)HostCallback(), trace.nUser);
    Call(pHost, EX_START, 1, hJob, 0, 0);
    Call(pHost, EX_STOP, 1, hJob, 0, 0);
    /* The code is read between stop and uninit, while the handle is still valid. */
    nCode = (int32_t)Call(pHost, EX_RETCODE, 1, hJob, 0, 0);
    Call(pHost, EX_UNINIT, 1, hJob, 0, 0);
    Check(pHost, hJob != 0 && nCode == REPAIR_E_NO_PATH && trace.nProgress + trace.nDone == 0,
          "a job made without paths ends its run with REPAIR_E_NO_PATH and sends no event");

    PathJoin(wszSrc, pHost->wszStreams, L"ntsc.vob");
    PathJoin(wszDst, pHost->wszWork, L"abi-target.vob");
    /* The clean-ntsc case holds the whole packs of ntsc.vob, so its native target can stand as
       reference for a run on ntsc.vob itself. It has to be in the cases folder before this check
       starts. */
    PathJoin(wszRef, pHost->wszCases, L"clean-ntsc.native.vob");
    /* Without this, a target left from an earlier run could satisfy the comparison although
       nothing was written. */
    DeleteFileW(wszDst);
    hJob = Call(pHost, EX_INIT, 2, (uint32_t)(uintptr_t)wszSrc, (uint32_t)(uintptr_t)wszDst, 0);
    Check(pHost, hJob != 0, "Pellicor_Init returns a handle");

    /* A negative range makes a lost or zeroed high half visible, which a range from 0 to 100 could
       not show. */
    TraceReset(&trace, -10, -3, 0);
    ProbedRun(pHost, hJob, &trace);
    nCode = (int32_t)Call(pHost, EX_RETCODE, 1, hJob, 0, 0);
    nProgress = (int32_t)Call(pHost, EX_PROGRESS, 1, hJob, 0, 0);
    Check(pHost, nCode == REPAIR_OK && nProgress >= -10 && nProgress <= -3,
          "negative range: REPAIR_OK, GetProcPercValue %ld inside -10 to -3", (long)nProgress);
    CheckEvents(pHost, &trace, "range -10..-3");
    Check(pHost, trace.nLastHi == 0xFFFFFFFFu && trace.llMaxProgress < 0,
          "range -10..-3: every value, the last progress -%ld included, has all bits of its high half set",
          (long)-trace.llLastProgress);
    Check(pHost, SameBytes(wszDst, wszRef), "the target equals the native build's target of the same source");

    /* A second run of the same job, positive range: high halves 0. */
    TraceReset(&trace, 0, 100, 0);
    /* The same handle is started again without a new init, only with a new range and callback. */
    ProbedRun(pHost, hJob, &trace);
    nCode = (int32_t)Call(pHost, EX_RETCODE, 1, hJob, 0, 0);
    Check(pHost, nCode == REPAIR_OK, "second run of the job: REPAIR_OK");
    CheckEvents(pHost, &trace, "range 0..100");
    Check(pHost, SameBytes(wszDst, wszRef), "the second run writes the same target");
    Call(pHost, EX_UNINIT, 1, hJob, 0, 0);

    /* Has to follow the last uninit, so that every call made above is in the tally. The count
       above 0 keeps an export that was not called from passing unnoticed. */
    for (i = 0; i < 8; ++i)
        Check(pHost, g_aTally[i].nCalls > 0 && g_aTally[i].nUnbalanced == 0 && g_aTally[i].nClobbered == 0,
              "%s: %d calls, each removed its own arguments and kept EBX, ESI, EDI and EBP", g_apszExportNames[i],
              g_aTally[i].nCalls);
    DeleteFileW(wszDst);
    return pHost->nFailures;
}

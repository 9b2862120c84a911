/* SPDX-License-Identifier: Zlib */
/* The host's callback: five 32-bit stack words, stdcall, as a 32-bit
 * Windows host declares it, and everything it can see of its caller. */
#include <stdarg.h>
#include <stdio.h>

#include "stack_probe.h"
#include "winhost.h"

/* Drives a repair job from the host's side and records what its callback sees. A check prepares a
   trace with TraceReset and names it with TraceUse; events then enter through the probe into
   winhost_on_event, which counts anomalies instead of reporting them, and the host thread judges
   the counts later through Check. The trace is found by this one pointer, not by the user word, so
   a wrong user word can be counted rather than followed. */
static EventTrace *volatile g_pTrace;

/* The trace must be zeroed before its first reset, because the handles found in it are kept. Later
   resets reuse the four events and only unsignal them. */
void TraceReset(EventTrace *pTrace, int32_t nLow, int32_t nHigh, LONG nSignalAt)
{
    HANDLE hReached = pTrace->hReached, hDone = pTrace->hDone;
    HANDLE hHeld = pTrace->hHeld, hRelease = pTrace->hRelease;
    ZeroMemory(pTrace, sizeof *pTrace);
    pTrace->hReached = hReached ? hReached : CreateEventW(NULL, TRUE, FALSE, NULL);
    pTrace->hDone = hDone ? hDone : CreateEventW(NULL, TRUE, FALSE, NULL);
    pTrace->hHeld = hHeld ? hHeld : CreateEventW(NULL, TRUE, FALSE, NULL);
    pTrace->hRelease = hRelease ? hRelease : CreateEventW(NULL, TRUE, FALSE, NULL);
    ResetEvent(pTrace->hReached);
    ResetEvent(pTrace->hDone);
    ResetEvent(pTrace->hHeld);
    ResetEvent(pTrace->hRelease);
    pTrace->nUser = 0xC0FFEE42u;
    pTrace->dwHostThread = GetCurrentThreadId();
    pTrace->nLow = nLow;
    pTrace->nHigh = nHigh;
    pTrace->nSignalAt = nSignalAt;
    pTrace->nNotCriticalFirst = -1;
    /* Below any possible value, so the first progress event sets the maximum. */
    pTrace->llMaxProgress = INT64_MIN;
    pTrace->llLastProgress = INT64_MIN;
}

void TraceUse(EventTrace *pTrace)
{
    g_pTrace = pTrace;
}

RepairCallback HostCallback(void)
{
    /* The probe takes five 32-bit words where RepairCallback has a 64-bit value and a pointer; in
       32-bit code both are 20 bytes of stack. */
    return (RepairCallback)(void (*)(void))probe_callback;
}

/* The return address must lie in the image of Pellicor.dll. */
static int InsideDll(uint32_t nAddress)
{
    HMODULE hDll = GetModuleHandleW(L"Pellicor.dll");
    const IMAGE_DOS_HEADER *pDos = (const IMAGE_DOS_HEADER *)hDll;
    const IMAGE_NT_HEADERS *pNt;
    uintptr_t nBase = (uintptr_t)hDll;
    if (!hDll)
        return 0;
    pNt = (const IMAGE_NT_HEADERS *)(nBase + (uintptr_t)pDos->e_lfanew);
    /* The range is half open: with base 0x10000000 and size 0x5000, the last address accepted is
       0x10004FFF. */
    return nAddress >= nBase && nAddress < nBase + pNt->OptionalHeader.SizeOfImage;
}

int32_t __stdcall winhost_on_event(uint32_t nEvent, uint32_t nValueLo, uint32_t nValueHi, uint32_t nReserved,
                                   uint32_t nUser)
{
    EventTrace *t = g_pTrace;
    /* Copied first, since the next entry through the probe overwrites both globals. */
    const uint32_t nEsp = probe_cb_esp, nReturn = probe_cb_return;
    const int64_t llValue = (int64_t)(((uint64_t)nValueHi << 32) | nValueLo);
    LONG nIndex;
    if (!t)
        return 0;
    nIndex = t->nProgress + t->nDone;
    if (nReserved != 0)
        ++t->nBadReserved;
    if (nUser != t->nUser)
        ++t->nBadUser;
    /* The high word must be the sign extension of the low one: 5 comes with 0, and -1 with
       0xFFFFFFFF. */
    if (nValueHi != (((int32_t)nValueLo < 0) ? 0xFFFFFFFFu : 0u))
        ++t->nBadSign;
    if (GetCurrentThreadId() == t->dwHostThread)
        ++t->nOnHostThread;
    if (GetThreadPriority(GetCurrentThread()) != THREAD_PRIORITY_TIME_CRITICAL) {
        if (t->nNotCriticalFirst < 0)
            t->nNotCriticalFirst = nIndex;
        ++t->nNotCritical;
    }
    if (!InsideDll(nReturn))
        ++t->nOutsideDll;
    t->nLastHi = nValueHi;
    if (t->nDone)
        ++t->nDoneNotLast;

    if (nEvent == REPAIR_EVENT_PROGRESS) {
        /* One call site sends every progress event: a caller that took the
         * callback for cdecl would leave 20 bytes per call and drift. */
        if (t->nProgress == 0)
            t->nProgressEsp = nEsp;
        else if (nEsp != t->nProgressEsp)
            ++t->nEspDrift;
        if (llValue < t->nLow || llValue > t->nHigh)
            ++t->nOutOfRange;
        if (t->nProgress > 0 && llValue < t->llLastProgress)
            ++t->nDecreasing;
        t->llLastProgress = llValue;
        if (llValue > t->llMaxProgress)
            t->llMaxProgress = llValue;
        /* The count is at least 1 here, so an nSignalAt of 0 never signals. */
        if (InterlockedIncrement(&t->nProgress) == t->nSignalAt)
            SetEvent(t->hReached);
        /* The exchange clears the flag as it tests it, so one request holds one event. The worker
           then stays here until the host sets hRelease. */
        if (t->nDone > 0 && InterlockedCompareExchange(&t->bHoldNextRun, 0, 1) == 1) {
            SetEvent(t->hHeld);
            WaitForSingleObject(t->hRelease, INFINITE);
        }
    } else if (nEvent == REPAIR_EVENT_DONE) {
        t->llDoneValue = llValue;
        /* Counted before hDone is set, so a host woken by hDone already sees the new count. */
        InterlockedIncrement(&t->nDone);
        SetEvent(t->hDone);
    } else {
        ++t->nBadEvent;
    }
    return 0;
}

int WaitRunEnd(Host *pHost, PELLICOR_HANDLE hJob, EventTrace *pTrace, DWORD dwTimeoutMs)
{
    DWORD dwStart = GetTickCount();
    while (WaitForSingleObject(pTrace->hDone, 5) != WAIT_OBJECT_0) {
        /* A negative code also ends the wait, as a failed run may send no REPAIR_EVENT_DONE. */
        if (pHost->api.GetRetCode(hJob) < 0)
            return 1;
        /* Unsigned subtraction stays right when the tick count wraps: 0x10 - 0xFFFFFFF0 is 32 ms. */
        if (GetTickCount() - dwStart > dwTimeoutMs)
            return 0;
    }
    return 1;
}

/* Range and user value come from pTrace, so TraceReset must precede this call. */
int32_t RunJob(Host *pHost, const wchar_t *pszSrc, const wchar_t *pszDst, EventTrace *pTrace, int32_t *pnProgress)
{
    const PellicorApi *a = &pHost->api;
    int32_t nResult;
    PELLICOR_HANDLE hJob = a->Init(pszSrc, pszDst);
    if (!hJob)
        return REPAIR_OK - 1;
    TraceUse(pTrace);
    a->SetProcPercRange(hJob, pTrace->nLow, pTrace->nHigh);
    a->SetCallback(hJob, HostCallback(), (void *)(uintptr_t)pTrace->nUser);
    a->StartRepair(hJob);
    if (!WaitRunEnd(pHost, hJob, pTrace, 600000))
        Check(pHost, 0, "the run ended within ten minutes");
    a->StopRepair(hJob);
    nResult = a->GetRetCode(hJob);
    /* Read before Uninit, which ends the use of hJob. */
    if (pnProgress)
        *pnProgress = a->GetProcPercValue(hJob);
    a->Uninit(hJob);
    return nResult;
}

int Check(Host *pHost, int bOk, const char *pszFormat, ...)
{
    va_list args;
    fputs(bOk ? "ok   " : "FAIL ", stdout);
    va_start(args, pszFormat);
    vprintf(pszFormat, args);
    va_end(args);
    fputc('\n', stdout);
    /* Flushed line by line, so earlier results are not lost if a later check crashes. */
    fflush(stdout);
    if (!bOk)
        ++pHost->nFailures;
    return bOk;
}

void Skip(const char *pszFormat, ...)
{
    va_list args;
    fputs("skip ", stdout);
    va_start(args, pszFormat);
    vprintf(pszFormat, args);
    va_end(args);
    fputc('\n', stdout);
    fflush(stdout);
}

/* SPDX-License-Identifier: Zlib */
/* The Windows host: Pellicor.dll loaded by path, its exports resolved by
 * name, and the checks that a host can make from its side. */
#ifndef WINHOST_WINHOST_H
#define WINHOST_WINHOST_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <stdint.h>
#include <windows.h>

#include "pellicor_api.h"

#define WH_PATH 1024 /* UTF-16 units of every path buffer; long-path tests stay below it */

typedef struct Host {
    HMODULE hDll;
    PellicorApi api;
    void *apExports[8];          /* the same functions as untyped addresses, for the stack probe */
    wchar_t wszStreams[WH_PATH]; /* folder of ntsc.vob and pal.vob */
    wchar_t wszCases[WH_PATH];   /* folder of the native reference's sources and results */
    wchar_t wszWork[WH_PATH];    /* this check group's own folder */
    char szCases[WH_PATH];       /* wszCases as ASCII, for the shared case runner */
    int nFailures;
} Host;

/* Index of each export in Host.apExports. */
enum { EX_INIT, EX_UNINIT, EX_START, EX_STOP, EX_RANGE, EX_PROGRESS, EX_RETCODE, EX_CALLBACK };
extern const char *const g_apszExportNames[8];

/* Reports one check: "ok" or "FAIL", then the text. Returns bOk. */
int Check(Host *pHost, int bOk, const char *pszFormat, ...);
/* Reports a check that the platform cannot make. */
void Skip(const char *pszFormat, ...);

/* What a host sees of one job's events. The callback fills it on the
 * worker thread; the host reads it once the run has ended, or the
 * counters at any time. */
typedef struct EventTrace {
    uint32_t nUser;          /* the user value given to SetCallback */
    DWORD dwHostThread;      /* the thread that started the job */
    int32_t nLow, nHigh;     /* the range in force */
    volatile LONG nProgress; /* REPAIR_EVENT_PROGRESS count */
    volatile LONG nDone;     /* REPAIR_EVENT_DONE count */
    LONG nSignalAt;          /* hReached is set at this progress count */
    HANDLE hReached, hDone;  /* manual-reset events */
    /* With bHoldNextRun set, the first progress event after a
     * REPAIR_EVENT_DONE sets hHeld and keeps the worker in the callback
     * until hRelease is set: a run that is surely going, however fast. */
    volatile LONG bHoldNextRun;
    HANDLE hHeld, hRelease;
    LONG nBadReserved, nBadUser, nBadSign, nOutOfRange, nOnHostThread, nNotCritical, nBadEvent;
    LONG nEspDrift, nOutsideDll, nDecreasing, nDoneNotLast;
    LONG nNotCriticalFirst; /* index of the first event below time-critical, or -1 */
    uint32_t nProgressEsp;  /* ESP at entry of the first progress event */
    uint32_t nLastHi;       /* high half of the last value */
    int64_t llLastProgress, llMaxProgress, llDoneValue;
} EventTrace;

/* Clears pTrace for a run with the given range; events created once. */
void TraceReset(EventTrace *pTrace, int32_t nLow, int32_t nHigh, LONG nSignalAt);
/* Makes pTrace the one that the callback fills. */
void TraceUse(EventTrace *pTrace);
/* The address to hand to SetCallback: the probing entry. */
RepairCallback HostCallback(void);

/* Runs one whole job: Init, range, callback, StartRepair, waits for the end
 * (REPAIR_EVENT_DONE or an error code), StopRepair, Uninit. Returns the
 * result code; *pnProgress gets GetProcPercValue after the run. */
int32_t RunJob(Host *pHost, const wchar_t *pszSrc, const wchar_t *pszDst, EventTrace *pTrace, int32_t *pnProgress);
/* Waits for the end of the run of hJob as RunJob does; 0 on a time-out. */
int WaitRunEnd(Host *pHost, PELLICOR_HANDLE hJob, EventTrace *pTrace, DWORD dwTimeoutMs);

/* Files and paths, all UTF-16. */
void PathJoin(wchar_t *pDst, const wchar_t *pszA, const wchar_t *pszB);
void PathFromArg(wchar_t *pDst, const char *pszArg);
int EnsureDir(const wchar_t *pszPath);
int64_t FileSize(const wchar_t *pszPath); /* -1 when absent */
int FileExists(const wchar_t *pszPath);
/* Reads a whole file (below 2 GiB) into a new buffer; NULL when absent. */
unsigned char *ReadAll(const wchar_t *pszPath, size_t *pnSize);
/* 1 when both files exist and hold the same bytes. */
int SameBytes(const wchar_t *pszA, const wchar_t *pszB);
/* 1 when pszPrefix's bytes are the first bytes of pszWhole. */
int IsPrefixOf(const wchar_t *pszPrefix, const wchar_t *pszWhole);
/* Writes the packs [nFirst, nFirst + nCount) of the stream file at the
 * handle's position. 0 on success. */
int CopyPacks(HANDLE hOut, const unsigned char *pStream, size_t nFirst, size_t nCount);
/* A fixed pseudo-random byte sequence for damage. */
int WriteJunk(HANDLE hOut, DWORD nBytes, uint32_t nSeed);
/* Builds a source of the ntsc stream's packs with a hole of zeros: packs
 * [0, nBefore) at 0, the rest from llResume on, a burst of nBurst junk
 * bytes after nBurstAfter further packs. Sparse where the file system
 * allows; *pbSparseFlag tells whether FSCTL_SET_SPARSE was accepted. */
int MakeHoleySource(Host *pHost, const wchar_t *pszPath, size_t nBefore, int64_t llResume, size_t nBurstAfter,
                    DWORD nBurst, int *pbSparseFlag);

int CheckAbi(Host *pHost);
int CheckCompare(Host *pHost);
int CheckPaths(Host *pHost);
int CheckLarge(Host *pHost);
int CheckIso(Host *pHost);
int CheckLifecycle(Host *pHost);

#endif

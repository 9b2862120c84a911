/* SPDX-License-Identifier: Zlib */
/* A source of more than 4 GiB: a valid cell at the start, a hole of zeros
 * to beyond 4 GiB, then packs with a burst of damage, all beyond it. Every
 * offset, size and progress computation must be 64-bit end to end. */
#include <stdio.h>

#include "winhost.h"

int CheckLarge(Host *pHost)
{
    wchar_t wszSrc[WH_PATH], wszDst[WH_PATH], wszRef[WH_PATH];
    const int64_t llResume = ((int64_t)1 << 32) + 4096 * 3 + 333; /* past 4 GiB, not pack aligned */
    EventTrace trace;
    int bSparse = 0;
    int32_t nCode, nProgress = 0;
    int64_t llSize;

    PathJoin(wszSrc, pHost->wszWork, L"large-source.vob");
    PathJoin(wszDst, pHost->wszWork, L"large-target.vob");
    PathJoin(wszRef, pHost->wszCases, L"clean-ntsc.native.vob");
    DeleteFileW(wszDst);
    if (!Check(pHost, MakeHoleySource(pHost, wszSrc, 300, llResume, 200, 3001, &bSparse) == 0,
               "a sparse source made with SetFilePointerEx (FSCTL_SET_SPARSE %s)",
               bSparse ? "accepted" : "not supported"))
        return pHost->nFailures;
    llSize = FileSize(wszSrc);
    Check(pHost, llSize > llResume, "the source is 4 GiB + %ld bytes", (long)(llSize - ((int64_t)1 << 32)));

    ZeroMemory(&trace, sizeof trace);
    TraceReset(&trace, 0, 100, 0);
    nCode = RunJob(pHost, wszSrc, wszDst, &trace, &nProgress);
    Check(pHost, nCode == REPAIR_OK, "large source: %s", PellicorRetCodeName(nCode));
    /* Cut to 32 bits the offsets past 4 GiB would start the progress over. */
    Check(pHost, trace.nDecreasing == 0 && trace.llMaxProgress == 99 && nProgress == 99,
          "progress never falls over %ld events and ends at %ld (polled %ld)", (long)trace.nProgress,
          (long)trace.llMaxProgress, (long)nProgress);
    Check(pHost, SameBytes(wszDst, wszRef),
          "the target holds the packs before the hole and every pack beyond 4 GiB, as the native build's");
    DeleteFileW(wszSrc);
    DeleteFileW(wszDst);
    return pHost->nFailures;
}

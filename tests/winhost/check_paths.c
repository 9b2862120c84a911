/* SPDX-License-Identifier: Zlib */
/* Sources and targets by paths that an ANSI code page cannot spell and by
 * paths longer than MAX_PATH. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "winhost.h"

/* Repairs pszSrc into pszDst and compares the target with the native
 * build's target of the same stream. */
static void RepairAndCompare(Host *pHost, const wchar_t *pszSrc, const wchar_t *pszDst, const char *pszWhat)
{
    wchar_t wszRef[WH_PATH];
    EventTrace trace;
    int32_t nCode;
    ZeroMemory(&trace, sizeof trace);
    TraceReset(&trace, 0, 100, 0);
    PathJoin(wszRef, pHost->wszCases, L"clean-ntsc.native.vob");
    DeleteFileW(pszDst);
    nCode = RunJob(pHost, pszSrc, pszDst, &trace, NULL);
    Check(pHost, nCode == REPAIR_OK && trace.nDone == 1, "%s: %s", pszWhat, PellicorRetCodeName(nCode));
    Check(pHost, SameBytes(pszDst, wszRef), "%s: the target equals the native build's", pszWhat);
}

int CheckPaths(Host *pHost)
{
    wchar_t wszRoot[WH_PATH], wszDirA[WH_PATH], wszDirB[WH_PATH], wszSrc[WH_PATH], wszDst[WH_PATH];
    wchar_t wszStream[WH_PATH], wszLong[WH_PATH], wszPlainSrc[WH_PATH], wszPlainDst[WH_PATH];
    int i;
    HANDLE h;

    wcscpy(wszRoot, pHost->wszWork);
    PathJoin(wszStream, pHost->wszStreams, L"ntsc.vob");

    /* Greek and Japanese: outside every single-byte code page at once. */
    PathJoin(wszDirA, wszRoot, L"Πηγές-ソース");
    PathJoin(wszDirB, wszRoot, L"Στόχος-目標");
    Check(pHost, EnsureDir(wszDirA) && EnsureDir(wszDirB), "folders named in Greek and Japanese");
    PathJoin(wszSrc, wszDirA, L"ταινία-映画.vob");
    PathJoin(wszDst, wszDirB, L"επισκευή-修復.vob");
    Check(pHost, CopyFileW(wszStream, wszSrc, FALSE), "the stream copied under a Greek and Japanese name");
    RepairAndCompare(pHost, wszSrc, wszDst, "Greek and Japanese source and target");

    /* Beyond MAX_PATH: six folders of 48 units each. */
    wcscpy(wszLong, L"\\\\?\\");
    wcscat(wszLong, wszRoot);
    for (i = 0; i < 6; ++i) {
        wchar_t wszPart[64];
        _snwprintf(wszPart, 64, L"%d-μακρύ-長い-folder-with-a-long-name-0123456789ab", i);
        wszPart[63] = 0;
        PathJoin(wszLong, wszLong, wszPart);
        EnsureDir(wszLong);
    }
    PathJoin(wszSrc, wszLong, L"source.vob");
    PathJoin(wszDst, wszLong, L"target.vob");
    Check(pHost, wcslen(wszSrc) - 4 > MAX_PATH && CopyFileW(wszStream, wszSrc, FALSE),
          "a source of %u units, beyond MAX_PATH, made with the \\\\?\\ prefix", (unsigned)(wcslen(wszSrc) - 4));
    RepairAndCompare(pHost, wszSrc, wszDst, "\\\\?\\ source and target beyond MAX_PATH");

    /* The same paths without the prefix, where the platform takes them. */
    wcscpy(wszPlainSrc, wszSrc + 4);
    wcscpy(wszPlainDst, wszDst + 4);
    h = CreateFileW(wszPlainSrc, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        RepairAndCompare(pHost, wszPlainSrc, wszPlainDst, "plain source and target beyond MAX_PATH");
    } else {
        Skip("plain paths beyond MAX_PATH: this platform refuses them (error %lu)", GetLastError());
    }
    DeleteFileW(wszSrc);
    DeleteFileW(wszDst);
    return pHost->nFailures;
}

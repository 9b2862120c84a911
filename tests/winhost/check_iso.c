/* SPDX-License-Identifier: Zlib */
/* Paths whose last dot-suffix begins with ".iso:" name a member of a disc
 * image: accepted without opening anything, then nothing is read or
 * written. */
#include <stdio.h>
#include <string.h>

#include "winhost.h"

/* Entries in a folder, to see that a run created nothing. */
static int CountEntries(const wchar_t *pszDir)
{
    /* The pattern also matches the "." and ".." entries. That does not matter, as counts are only
       compared with each other. -1 means that the folder could not be listed. */
    wchar_t wszPattern[WH_PATH];
    WIN32_FIND_DATAW data;
    HANDLE h;
    int n = 0;
    PathJoin(wszPattern, pszDir, L"*");
    h = FindFirstFileW(wszPattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    do
        ++n;
    while (FindNextFileW(h, &data));
    FindClose(h);
    return n;
}

int CheckIso(Host *pHost)
{
    /* The names vary the case of the suffix, and the last has nothing after the colon. On NTFS a
       colon in a file name opens a named stream, which would create disc.iso itself, so the checks
       below look for that file too. */
    static const wchar_t *const kMembers[] = {L"disc.iso:VIDEO_TS\\VTS_01_1", L"DISC.ISO:VIDEO_TS\\VTS_01_1",
                                              L"disc.Iso:"};
    wchar_t wszDir[WH_PATH], wszStream[WH_PATH], wszMember[WH_PATH], wszTarget[WH_PATH], wszImage[WH_PATH];
    EventTrace trace;
    size_t i;
    int32_t nCode;
    int nBefore;

    ZeroMemory(&trace, sizeof trace);
    PathJoin(wszDir, pHost->wszWork, L"iso");
    EnsureDir(wszDir);
    PathJoin(wszStream, pHost->wszStreams, L"ntsc.vob");
    PathJoin(wszTarget, wszDir, L"member-source-target.vob");
    PathJoin(wszImage, wszDir, L"disc.iso");
    /* Leftovers of an earlier run would make the checks for absent files fail. */
    DeleteFileW(wszTarget);
    DeleteFileW(wszImage);

    for (i = 0; i < sizeof kMembers / sizeof kMembers[0]; ++i) {
        char szName[64];
        WideCharToMultiByte(CP_ACP, 0, kMembers[i], -1, szName, sizeof szName, NULL, NULL);
        PathJoin(wszMember, wszDir, kMembers[i]);
        /* Taken before both runs and compared after the second, so it covers the member as source
           and as target. */
        nBefore = CountEntries(wszDir);

        TraceReset(&trace, 0, 100, 0);
        nCode = RunJob(pHost, wszMember, wszTarget, &trace, NULL);
        Check(pHost, nCode == REPAIR_E_NO_CELL && trace.nProgress + trace.nDone == 0 && !FileExists(wszTarget),
              "member source %s: %s, no event, no target", szName, PellicorRetCodeName(nCode));

        TraceReset(&trace, 0, 100, 0);
        nCode = RunJob(pHost, wszStream, wszMember, &trace, NULL);
        /* The run must report full success with the final value 100, although its output goes
           nowhere. */
        Check(pHost, nCode == REPAIR_OK && trace.nDone == 1 && trace.llDoneValue == 100,
              "member target %s: %s, the copy ran to REPAIR_EVENT_DONE", szName, PellicorRetCodeName(nCode));
        Check(pHost, CountEntries(wszDir) == nBefore && !FileExists(wszImage),
              "member target %s: nothing was created or written", szName);
    }

    /* A dot after ".iso:" makes the path an ordinary file's. */
    PathJoin(wszMember, wszDir, L"disc.iso:VIDEO_TS\\VTS_01_1.VOB");
    /* The last dot-suffix is now ".VOB", so the path is really opened, and that fails because no
       such file exists. */
    TraceReset(&trace, 0, 100, 0);
    nCode = RunJob(pHost, wszMember, wszTarget, &trace, NULL);
    Check(pHost, nCode == REPAIR_E_OPEN_SOURCE, "disc.iso:VIDEO_TS\\VTS_01_1.VOB is an ordinary path: %s",
          PellicorRetCodeName(nCode));

    /* An image that exists is left as it was. */
    {
        HANDLE h = CreateFileW(wszImage, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD n = 0;
        WriteFile(h, "image", 5, &n, NULL);
        /* The handle shares nothing, so it must be closed before the run. While open it would
           itself block a write to the image and the check would prove nothing. */
        CloseHandle(h);
        PathJoin(wszMember, wszDir, kMembers[0]);
        TraceReset(&trace, 0, 100, 0);
        nCode = RunJob(pHost, wszStream, wszMember, &trace, NULL);
        Check(pHost, nCode == REPAIR_OK && FileSize(wszImage) == 5, "an existing disc.iso keeps its 5 bytes");
        /* Removed again, since the loop above expects no disc.iso in this folder. */
        DeleteFileW(wszImage);
    }
    return pHost->nFailures;
}

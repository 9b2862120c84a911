/* SPDX-License-Identifier: Zlib */
/* The Windows host test program. It loads Pellicor.dll by path with
 * LoadLibraryW, resolves its eight functions by their undecorated names
 * (no import library), and runs one group of checks:
 *   winhost GROUP DLL CASES_DIR WORK_DIR
 * GROUP is abi, compare, paths, large, iso or lifecycle. The streams come
 * from the folder in PELLICOR_TEST_STREAMS. Exits 0 when every check of
 * the group passed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "winhost.h"

const char *const g_apszExportNames[8] = {"Pellicor_Init",    "Pellicor_Uninit",  "StartRepair", "StopRepair",
                                          "SetProcPercRange", "GetProcPercValue", "GetRetCode",  "SetCallback"};

static int LoadPellicor(Host *pHost, const wchar_t *pszDll)
{
    int i;
    pHost->hDll = LoadLibraryW(pszDll);
    if (!Check(pHost, pHost->hDll != NULL, "LoadLibraryW loads Pellicor.dll (error %lu)", GetLastError()))
        return 0;
    for (i = 0; i < 8; ++i) {
        FARPROC pfn = GetProcAddress(pHost->hDll, g_apszExportNames[i]);
        pHost->apExports[i] = (void *)pfn;
        if (!Check(pHost, pfn != NULL, "GetProcAddress finds %s", g_apszExportNames[i]))
            return 0;
    }
    /* Casts through a generic function type: the pointers are the DLL's
     * stdcall functions, typed as the public header declares them. */
    *(void **)&pHost->api.Init = pHost->apExports[EX_INIT];
    *(void **)&pHost->api.Uninit = pHost->apExports[EX_UNINIT];
    *(void **)&pHost->api.StartRepair = pHost->apExports[EX_START];
    *(void **)&pHost->api.StopRepair = pHost->apExports[EX_STOP];
    *(void **)&pHost->api.SetProcPercRange = pHost->apExports[EX_RANGE];
    *(void **)&pHost->api.GetProcPercValue = pHost->apExports[EX_PROGRESS];
    *(void **)&pHost->api.GetRetCode = pHost->apExports[EX_RETCODE];
    *(void **)&pHost->api.SetCallback = pHost->apExports[EX_CALLBACK];
    return 1;
}

int main(int argc, char **argv)
{
    static Host host;
    wchar_t wszDll[WH_PATH];
    const char *pszStreams = getenv("PELLICOR_TEST_STREAMS");
    size_t i;
    int (*pfnGroup)(Host *) = NULL;
    static const struct {
        const char *pszName;
        int (*pfn)(Host *);
    } kGroups[] = {{"abi", CheckAbi},     {"compare", CheckCompare}, {"paths", CheckPaths},
                   {"large", CheckLarge}, {"iso", CheckIso},         {"lifecycle", CheckLifecycle}};

    if (argc != 5 || !pszStreams) {
        fprintf(stderr, "usage: winhost GROUP DLL CASES_DIR WORK_DIR, with PELLICOR_TEST_STREAMS set\n");
        return 2;
    }
    for (i = 0; i < sizeof kGroups / sizeof kGroups[0]; ++i)
        if (strcmp(argv[1], kGroups[i].pszName) == 0)
            pfnGroup = kGroups[i].pfn;
    if (!pfnGroup) {
        fprintf(stderr, "unknown check group %s\n", argv[1]);
        return 2;
    }
    PathFromArg(wszDll, argv[2]);
    PathFromArg(host.wszStreams, pszStreams);
    PathFromArg(host.wszCases, argv[3]);
    PathFromArg(host.wszWork, argv[4]);
    for (i = 0; host.wszCases[i] && i + 1 < WH_PATH; ++i)
        host.szCases[i] = (char)host.wszCases[i];
    host.szCases[i] = 0;
    if (!EnsureDir(host.wszWork)) {
        fprintf(stderr, "cannot make the work folder\n");
        return 2;
    }
    if (!LoadPellicor(&host, wszDll))
        return 1;
    pfnGroup(&host);
    printf("%s: %d failed\n", argv[1], host.nFailures);
    return host.nFailures == 0 ? 0 : 1;
}

/* SPDX-License-Identifier: Zlib */
/* A host as an MSVC tool chain builds it: compiled by clang-cl for
 * i686-pc-windows-msvc, linked by lld-link with its default options (so
 * /safeseh) against the package's Pellicor.lib, with no C run-time at all.
 * It repairs SOURCE into TARGET and exits with 0 when the repair
 * succeeded, writing the result code's name to standard output.
 *   msvc_host SOURCE TARGET
 * It also compiles as C++ (/TP), which holds the header to the same
 * warnings there. */
#include "pellicor.h"

/* What it needs of KERNEL32.dll, declared here rather than taken from an
 * SDK that this machine does not have. */
typedef void *WinHandle;
#define WIN_STD_OUTPUT_HANDLE ((uint32_t)-11)
#define WIN_WAIT_TIMEOUT 0x102u
#ifdef __cplusplus
extern "C" {
#endif
__declspec(dllimport) int __stdcall CloseHandle(WinHandle hObject);
__declspec(dllimport) WinHandle
    __stdcall CreateEventW(void *pAttributes, int bManualReset, int bInitialState, const wchar_t *pszName);
__declspec(dllimport) void __stdcall ExitProcess(uint32_t nExitCode);
__declspec(dllimport) wchar_t *__stdcall GetCommandLineW(void);
__declspec(dllimport) WinHandle __stdcall GetStdHandle(uint32_t nStdHandle);
__declspec(dllimport) int __stdcall SetEvent(WinHandle hEvent);
__declspec(dllimport) uint32_t __stdcall WaitForSingleObject(WinHandle hHandle, uint32_t nMilliseconds);
__declspec(dllimport) int __stdcall WriteFile(WinHandle hFile, const void *pBuffer, uint32_t nToWrite,
                                              uint32_t *pnWritten, void *pOverlapped);
#ifdef __cplusplus
}
#endif

/* Splits the next argument off the command line in place: quotes group,
 * as the run-time's parser does for paths (which hold no quote). */
static wchar_t *NextArgument(wchar_t **ppszLine)
{
    wchar_t *p = *ppszLine;
    wchar_t *pszArg;
    int bQuoted = 0;
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p == 0)
        return NULL;
    pszArg = p;
    if (*p == L'"') {
        bQuoted = 1;
        pszArg = ++p;
    }
    while (*p != 0 && (bQuoted ? *p != L'"' : (*p != L' ' && *p != L'\t')))
        ++p;
    if (*p != 0)
        *p++ = 0;
    *ppszLine = p;
    return pszArg;
}

static void WriteLine(const char *pszText)
{
    uint32_t nLength = 0;
    uint32_t nWritten = 0;
    while (pszText[nLength] != 0)
        ++nLength;
    WriteFile(GetStdHandle(WIN_STD_OUTPUT_HANDLE), pszText, nLength, &nWritten, NULL);
    WriteFile(GetStdHandle(WIN_STD_OUTPUT_HANDLE), "\r\n", 2, &nWritten, NULL);
}

static int32_t PELLICOR_CALL OnEvent(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser)
{
    (void)llValue;
    (void)nReserved;
    if (nEvent == REPAIR_EVENT_DONE)
        SetEvent(pUser);
    return 0;
}

static uint32_t Run(void)
{
    wchar_t *pszLine = GetCommandLineW();
    const wchar_t *pszSrc;
    const wchar_t *pszDst;
    WinHandle hDone;
    PELLICOR_HANDLE hJob;
    int32_t nCode;

    NextArgument(&pszLine); /* the program */
    pszSrc = NextArgument(&pszLine);
    pszDst = NextArgument(&pszLine);
    if (pszSrc == NULL || pszDst == NULL || NextArgument(&pszLine) != NULL) {
        WriteLine("usage: msvc_host SOURCE TARGET");
        return 2;
    }
    hDone = CreateEventW(NULL, 1, 0, NULL);
    hJob = Pellicor_Init(pszSrc, pszDst);
    if (hDone == NULL || hJob == NULL) {
        WriteLine("out of memory");
        return 1;
    }
    SetProcPercRange(hJob, 0, 100);
    SetCallback(hJob, OnEvent, hDone);
    StartRepair(hJob);
    /* A run that fails before its copy sends no event: watch the code too. */
    while (WaitForSingleObject(hDone, 50) == WIN_WAIT_TIMEOUT && GetRetCode(hJob) >= 0) {
    }
    StopRepair(hJob);
    nCode = GetRetCode(hJob);
    Pellicor_Uninit(hJob);
    CloseHandle(hDone);
    WriteLine(PellicorRetCodeName(nCode));
    return nCode == REPAIR_OK ? 0 : 1;
}

#ifdef __cplusplus
extern "C"
#endif
    void __cdecl HostEntry(void)
{
    ExitProcess(Run());
}

/* SPDX-License-Identifier: Zlib */
/* Whole repairs of the damaged sources through Pellicor.dll, compared byte
 * for byte with what the native library made of the same sources: target,
 * events, diagnostic lines and result code. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cases.h"
#include "winhost.h"

static void CaseFile(wchar_t *pDst, const Host *pHost, const char *pszName, const char *pszSuffix)
{
    char sz[256];
    wchar_t wsz[256];
    snprintf(sz, sizeof sz, "%s.%s", pszName, pszSuffix);
    /* The cast fits because wchar_t is a 16-bit unit on Windows. */
    WidenAscii(sz, (pellicor_char16 *)wsz, 256);
    PathJoin(pDst, pHost->wszCases, wsz);
}

/* The result line of an events log, for the report. */
static void ResultLine(const wchar_t *pszEvents, char *pszOut, size_t nOut)
{
    /* When the log cannot be read the text stays empty. The search for the expected name then
       fails, so a missing log counts as a failure. */
    size_t n;
    unsigned char *p = ReadAll(pszEvents, &n);
    const char *pszHit;
    pszOut[0] = 0;
    if (!p)
        return;
    /* Terminates the data for strstr, which relies on ReadAll leaving room for one byte past n. */
    p[n] = 0;
    pszHit = strstr((const char *)p, "result ");
    if (pszHit) {
        size_t k = strcspn(pszHit, "\n");
        snprintf(pszOut, nOut, "%.*s", (int)k, pszHit);
    }
    free(p);
}

int CheckCompare(Host *pHost)
{
    /* Lists only the exceptions; a case not named here is expected to end with REPAIR_OK. */
    static const struct {
        const char *pszName;
        const char *pszResult;
    } kExpected[] = {{"junk-only", "REPAIR_E_NO_CELL"}};
    size_t i, k;
    /* Expects the sources and the files tagged "native" in the cases folder already; only those
       tagged "win" are made here. */
    for (i = 0; i < g_nCases; ++i) {
        const RepairCase *c = &g_aCases[i];
        wchar_t wszWin[WH_PATH], wszNative[WH_PATH];
        char szResult[128];
        const char *pszWant = "REPAIR_OK";
        int64_t llSize;
        /* If the run could not be made, its files may be absent or old, so the comparisons are
           skipped and the next case follows. */
        if (!Check(pHost, RunCase(&pHost->api, c, pHost->szCases, "win") == 0, "%s: repaired through the DLL",
                   c->pszName))
            continue;
        for (k = 0; k < sizeof kExpected / sizeof kExpected[0]; ++k)
            if (strcmp(kExpected[k].pszName, c->pszName) == 0)
                pszWant = kExpected[k].pszResult;

        CaseFile(wszWin, pHost, c->pszName, "win.events");
        CaseFile(wszNative, pHost, c->pszName, "native.events");
        ResultLine(wszWin, szResult, sizeof szResult);
        Check(pHost, strstr(szResult, pszWant) != NULL, "%s: %s (expected %s)", c->pszName, szResult, pszWant);
        Check(pHost, SameBytes(wszWin, wszNative),
              "%s: the same events, values, result code and progress as the native build", c->pszName);

        CaseFile(wszWin, pHost, c->pszName, "win.diag");
        CaseFile(wszNative, pHost, c->pszName, "native.diag");
        Check(pHost, SameBytes(wszWin, wszNative), "%s: the same diagnostic lines on standard output", c->pszName);

        CaseFile(wszWin, pHost, c->pszName, "win.vob");
        CaseFile(wszNative, pHost, c->pszName, "native.vob");
        /* The native target decides what is expected. A negative size means there is none, and
           then the DLL must have left none either. Otherwise the size must be a nonzero multiple
           of 2048, so two empty files do not pass as equal. */
        llSize = FileSize(wszNative);
        if (llSize < 0)
            Check(pHost, FileSize(wszWin) < 0, "%s: no target, as natively", c->pszName);
        else
            Check(pHost, llSize > 0 && llSize % 2048 == 0 && SameBytes(wszWin, wszNative),
                  "%s: the target (%ld bytes) equals the native build's byte for byte", c->pszName, (long)llSize);
    }
    return pHost->nFailures;
}

/* SPDX-License-Identifier: Zlib */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200112L
#endif
#include "cases.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/select.h>
#include <unistd.h>
#endif

#ifndef O_BINARY
/* Windows needs the flag to keep line ends in the diagnostic file untranslated. Elsewhere 0 adds
   nothing to the open mode. */
#define O_BINARY 0
#endif

#define PACK 2048

/* Ranges: the default, a negative one (every event value has all bits of
 * its high half set) and one above the 9999 clamp of GetProcPercValue. */
const RepairCase g_aCases[] = {
    {"clean-ntsc", 0, 100},       {"junk-front", 0, 100}, {"bursts-pal", -10, -3},
    {"join-ntsc-pal", 0, 100000}, {"junk-only", 0, 100},
};
const size_t g_nCases = sizeof g_aCases / sizeof g_aCases[0];

/* A whole file in memory. p comes from malloc and belongs to whoever called LoadFile. */
typedef struct Buffer {
    unsigned char *p;
    long n;
} Buffer;

/* On 0 the caller must free pOut->p. On -1 it is NULL: the file is absent, empty or cannot be read
   to its full length. */
static int LoadFile(const char *pszPath, Buffer *pOut)
{
    FILE *fp = fopen(pszPath, "rb");
    pOut->p = NULL;
    pOut->n = 0;
    if (!fp)
        return -1;
    if (fseek(fp, 0, SEEK_END) == 0 && (pOut->n = ftell(fp)) > 0 && fseek(fp, 0, SEEK_SET) == 0) {
        pOut->p = (unsigned char *)malloc((size_t)pOut->n);
        if (pOut->p && fread(pOut->p, 1, (size_t)pOut->n, fp) != (size_t)pOut->n) {
            free(pOut->p);
            pOut->p = NULL;
        }
    }
    fclose(fp);
    return pOut->p ? 0 : -1;
}

/* Junk that keeps the search busy: a fixed pseudo-random sequence with a
 * pack start code and an MPEG-2 marker every 1021 bytes. */
static void PutJunk(FILE *fp, long nBytes, uint32_t nSeed)
{
    static const unsigned char kStart[5] = {0x00, 0x00, 0x01, 0xBA, 0x44};
    long i;
    for (i = 0; i < nBytes; ++i) {
        int c;
        /* Unsigned 32-bit arithmetic wraps the same way everywhere, which keeps the sources
           identical across platforms. The byte is taken from bits 16 to 23, because the low bits
           of such a generator repeat after short periods. The seed also advances for bytes the
           marker replaces, so the marker does not shift the sequence. */
        nSeed = nSeed * 1103515245u + 12345u;
        c = (int)((nSeed >> 16) & 0xFF);
        /* Replaces bytes 0 to 4, 1021 to 1025, 2042 to 2046 and so on. */
        if (i % 1021 < 5)
            c = kStart[i % 1021];
        fputc(c, fp);
    }
}

/* Counts in packs, not bytes. The range is not checked, so the stream must hold at least nFirst +
   nCount packs. */
static void PutPacks(FILE *fp, const Buffer *pStream, long nFirst, long nCount)
{
    fwrite(pStream->p + nFirst * PACK, 1, (size_t)(nCount * PACK), fp);
}

static int WriteCase(const char *pszDir, const char *pszName, const Buffer *pNtsc, const Buffer *pPal)
{
    char szPath[1024];
    /* The division drops a partial pack at the end of a stream. The bursts-pal case needs nPal to
       be at least 401, or its last pack count turns negative. */
    const long nNtsc = pNtsc->n / PACK, nPal = pPal->n / PACK;
    FILE *fp;
    snprintf(szPath, sizeof szPath, "%s/%s.vob", pszDir, pszName);
    fp = fopen(szPath, "wb");
    if (!fp)
        return -1;
    if (strcmp(pszName, "clean-ntsc") == 0) {
        PutPacks(fp, pNtsc, 0, nNtsc);
    } else if (strcmp(pszName, "junk-front") == 0) {
        /* A lone valid pack inside the junk is no cell: two must follow. */
        PutJunk(fp, 150001, 1);
        PutPacks(fp, pPal, 5, 1);
        PutJunk(fp, 7777, 2);
        PutPacks(fp, pNtsc, 0, nNtsc);
    } else if (strcmp(pszName, "bursts-pal") == 0) {
        PutPacks(fp, pPal, 0, 100);
        PutJunk(fp, 3000, 3); /* inserted between packs */
        PutPacks(fp, pPal, 100, 100);
        fwrite(pPal->p + 200 * PACK, 1, 10, fp); /* a pack hit in the middle */
        /* 10 bytes kept, 1000 of junk and the 1038 from offset 1010 on make 2048 again, so this
           damage moves no later pack. */
        PutJunk(fp, 1000, 4);
        fwrite(pPal->p + 200 * PACK + 1010, 1, PACK - 1010, fp);
        PutPacks(fp, pPal, 201, 99);
        /* Inserted bytes do move what follows: with the earlier 3000, pack 300 starts 3517 bytes
           later than in the source stream. */
        PutJunk(fp, 517, 5);
        PutPacks(fp, pPal, 300, 100);
        /* The first 1048 bytes are left out, pack header included, so the packs after it move back
           by that much. */
        fwrite(pPal->p + 400 * PACK + 1048, 1, 1000, fp); /* the tail of a pack only */
        PutPacks(fp, pPal, 401, nPal - 401);
        fwrite(pPal->p, 1, 1500, fp); /* a pack cut short at the end */
    } else if (strcmp(pszName, "join-ntsc-pal") == 0) {
        /* Clock jumps at both joins: the target is re-stamped. */
        PutPacks(fp, pNtsc, 0, nNtsc * 6 / 10);
        /* Six tenths of the NTSC stream are followed by the last seven tenths of the PAL one. With
           1000 packs each that is NTSC 0 to 599, then PAL 300 to 999. */
        PutPacks(fp, pPal, nPal * 3 / 10, nPal - nPal * 3 / 10);
        PutPacks(fp, pNtsc, 10, 40);
    } else {
        /* Any name without a branch of its own lands here, so a new entry in g_aCases silently
           becomes pure junk until it gets one. */
        PutJunk(fp, 300000, 6);
    }
    return fclose(fp) == 0 ? 0 : -1;
}

int MakeCaseSources(const char *pszStreamsDir, const char *pszDir)
{
    char szPath[1024];
    Buffer ntsc, pal;
    size_t i;
    int nResult = 0;
    snprintf(szPath, sizeof szPath, "%s/ntsc.vob", pszStreamsDir);
    if (LoadFile(szPath, &ntsc) != 0)
        return -1;
    snprintf(szPath, sizeof szPath, "%s/pal.vob", pszStreamsDir);
    if (LoadFile(szPath, &pal) != 0) {
        free(ntsc.p);
        return -1;
    }
    /* Stops at the first case that fails; sources already written stay in the folder. */
    for (i = 0; i < g_nCases && nResult == 0; ++i)
        nResult = WriteCase(pszDir, g_aCases[i].pszName, &ntsc, &pal);
    free(ntsc.p);
    free(pal.p);
    return nResult;
}

/* Cuts a path that is too long and terminates it all the same, so nUnits must be at least 1. The
   step through unsigned char keeps bytes above 127 from being sign-extended. */
void WidenAscii(const char *psz, pellicor_char16 *pDst, size_t nUnits)
{
    size_t i = 0;
    for (; psz[i] && i + 1 < nUnits; ++i)
        pDst[i] = (pellicor_char16)(unsigned char)psz[i];
    pDst[i] = 0;
}

typedef struct RunLog {
    FILE *fp;
    int nDone; /* set by the worker, read by the host: __atomic builtins */
} RunLog;

static void FormatI64(int64_t ll, char *pszOut)
{
    char szTmp[24];
    int n = 0, i = 0;
    /* Negating as unsigned also works for the lowest int64_t, whose magnitude has no signed form.
       The longest text is a sign, 19 digits and the terminator, 21 bytes, which fits the caller's
       24. */
    uint64_t u = ll < 0 ? (uint64_t)0 - (uint64_t)ll : (uint64_t)ll;
    do {
        szTmp[n++] = (char)('0' + (int)(u % 10));
        u /= 10;
    } while (u);
    if (ll < 0)
        pszOut[i++] = '-';
    while (n)
        pszOut[i++] = szTmp[--n];
    pszOut[i] = 0;
}

/* Logs of different runs are compared byte for byte, so the user pointer is written as "host" or
   "other" and not as an address that would vary. */
static void Record(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser, RunLog *pLog)
{
    char szValue[24];
    FormatI64(llValue, szValue);
    fprintf(pLog->fp, "event %lu value %s reserved %lu user %s\n", (unsigned long)nEvent, szValue,
            (unsigned long)nReserved, pUser == (void *)pLog ? "host" : "other");
    /* Set after the line is written: the release store pairs with the acquire load in RunCase, so
       a host that sees 1 also sees the finished write. */
    if (nEvent == REPAIR_EVENT_DONE)
        __atomic_store_n(&pLog->nDone, 1, __ATOMIC_RELEASE);
}

#if defined(_WIN32) && !defined(_WIN64)
/* The callback as a 32-bit Windows host declares it: five stack words. */
static int32_t __stdcall OnEvent(uint32_t nEvent, uint32_t nValueLo, uint32_t nValueHi, uint32_t nReserved,
                                 uint32_t nUser)
{
    RunLog *pLog = (RunLog *)(uintptr_t)nUser;
    /* Joins the halves before the sign is read: high 0xFFFFFFFF and low 0xFFFFFFF6 give -10. */
    Record(nEvent, (int64_t)(((uint64_t)nValueHi << 32) | nValueLo), nReserved, pLog, pLog);
    return 0;
}
#else
static int32_t OnEvent(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser)
{
    Record(nEvent, llValue, nReserved, pUser, (RunLog *)pUser);
    return 0;
}
#endif

static void SleepBriefly(void)
{
#if defined(_WIN32)
    Sleep(1);
#else
    struct timeval tv = {0, 1000};
    select(0, NULL, NULL, NULL, &tv);
#endif
}

int RunCase(const PellicorApi *pApi, const RepairCase *pCase, const char *pszDir, const char *pszTag)
{
    char szSrc[1024], szDst[1024], szPath[1024];
    pellicor_char16 wszSrc[1024], wszDst[1024];
    RunLog log;
    PELLICOR_HANDLE hJob;
    int fdDiag, fdSaved;
    int32_t nResult, nProgress;
    FILE *fpTarget;
    long nTargetSize = -1;

    snprintf(szSrc, sizeof szSrc, "%s/%s.vob", pszDir, pCase->pszName);
    snprintf(szDst, sizeof szDst, "%s/%s.%s.vob", pszDir, pCase->pszName, pszTag);
    /* A target left by an earlier run would otherwise be measured as this run's. */
    remove(szDst);
    WidenAscii(szSrc, wszSrc, 1024);
    WidenAscii(szDst, wszDst, 1024);

    snprintf(szPath, sizeof szPath, "%s/%s.%s.events", pszDir, pCase->pszName, pszTag);
    log.fp = fopen(szPath, "wb");
    log.nDone = 0;
    if (!log.fp)
        return -1;
    snprintf(szPath, sizeof szPath, "%s/%s.%s.diag", pszDir, pCase->pszName, pszTag);
    /* Text still buffered from before must go out now, or it would end up in the diagnostic file. */
    fflush(stdout);
    fdDiag = open(szPath, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0644);
    /* Keeps the real standard output so that it can be put back once descriptor 1 has been pointed
       at the diagnostic file. */
    fdSaved = dup(1);
    if (fdDiag < 0 || fdSaved < 0 || dup2(fdDiag, 1) < 0) {
        fclose(log.fp);
        return -1;
    }
    close(fdDiag);

    hJob = pApi->Init(wszSrc, wszDst);
    if (hJob) {
        pApi->SetProcPercRange(hJob, pCase->nRangeLow, pCase->nRangeHigh);
        /* The log lives on this stack frame, so the job has to be gone before the function
           returns. */
        pApi->SetCallback(hJob, (RepairCallback)(void (*)(void))OnEvent, &log);
        pApi->StartRepair(hJob);
        /* No event comes from a run that fails before its copy. */
        while (!__atomic_load_n(&log.nDone, __ATOMIC_ACQUIRE) && pApi->GetRetCode(hJob) >= 0)
            SleepBriefly();
        pApi->StopRepair(hJob);
        nResult = pApi->GetRetCode(hJob);
        nProgress = pApi->GetProcPercValue(hJob);
        pApi->Uninit(hJob);
    }

    /* Flushed while descriptor 1 still leads to the diagnostic file; after the switch back the
       library's last lines would go to the host's output. This also runs when Init gave no handle. */
    fflush(stdout);
    dup2(fdSaved, 1);
    close(fdSaved);
    if (!hJob) {
        fclose(log.fp);
        return -1;
    }

    fpTarget = fopen(szDst, "rb");
    if (fpTarget) {
        fseek(fpTarget, 0, SEEK_END);
        nTargetSize = ftell(fpTarget);
        fclose(fpTarget);
    }
    /* The step through uint32_t keeps a negative code at eight hex digits where long has 64 bits,
       so logs from both kinds of platform match. */
    fprintf(log.fp, "result 0x%08lx %s\nprogress %ld\n", (unsigned long)(uint32_t)nResult, PellicorRetCodeName(nResult),
            (long)nProgress);
    if (nTargetSize >= 0)
        fprintf(log.fp, "target %ld bytes\n", nTargetSize);
    else
        fprintf(log.fp, "target absent\n");
    return fclose(log.fp) == 0 ? 0 : -1;
}

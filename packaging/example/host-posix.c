/* SPDX-License-Identifier: Zlib */
/* A small host of libpellicor.so: repairs SOURCE into TARGET, shows the
 * progress, and exits with 0 when the repair succeeded.
 *   host SOURCE.VOB TARGET.VOB
 * With the pkg-config file:
 *   cc -std=c99 host-posix.c $(pkg-config --cflags --libs pellicor) -pthread -o host
 * With CMake: find_package(Pellicor) and link Pellicor::pellicor.
 * Paths go to the library as UTF-16; it hands them to the file system as
 * UTF-8, so the bytes of argv come back as they were given. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "pellicor.h"

struct Done {
    pthread_mutex_t lock;
    pthread_cond_t cond;
    int bDone;
};

/* Runs on the job's worker thread: keep it short, and never call
 * StartRepair, StopRepair or Pellicor_Uninit of the same job from here. */
static int32_t OnEvent(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUser)
{
    struct Done *pDone = (struct Done *)pUser;
    (void)llValue;
    (void)nReserved;
    if (nEvent == REPAIR_EVENT_DONE) {
        pthread_mutex_lock(&pDone->lock);
        pDone->bDone = 1;
        pthread_cond_signal(&pDone->cond);
        pthread_mutex_unlock(&pDone->lock);
    }
    return 0;
}

/* UTF-8 to NUL-terminated UTF-16; NULL for bytes that are not UTF-8. */
static pellicor_char16 *Widen(const char *psz)
{
    static const unsigned long kMin[4] = {0, 0x80, 0x800, 0x10000};
    const unsigned char *p = (const unsigned char *)psz;
    size_t n = 0;
    pellicor_char16 *pOut = malloc((strlen(psz) + 1) * sizeof *pOut);
    if (!pOut)
        return NULL;
    while (*p) {
        unsigned long c;
        int nMore, i;
        if (*p < 0x80) {
            c = *p;
            nMore = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            nMore = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            nMore = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            nMore = 3;
        } else {
            break;
        }
        for (i = 1; i <= nMore; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (p[i] & 0x3F);
        }
        /* Cut sequences, overlong forms, surrogates and beyond U+10FFFF. */
        if (i <= nMore || c < kMin[nMore] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            break;
        if (c >= 0x10000) {
            c -= 0x10000;
            pOut[n++] = (pellicor_char16)(0xD800 | (c >> 10));
            pOut[n++] = (pellicor_char16)(0xDC00 | (c & 0x3FF));
        } else {
            pOut[n++] = (pellicor_char16)c;
        }
        p += nMore + 1;
    }
    if (*p) {
        free(pOut);
        return NULL;
    }
    pOut[n] = 0;
    return pOut;
}

int main(int argc, char **argv)
{
    struct Done done;
    pellicor_char16 *pszSrc, *pszDst;
    PELLICOR_HANDLE hJob;
    int32_t nCode;

    if (argc != 3) {
        fprintf(stderr, "usage: host SOURCE.VOB TARGET.VOB\n");
        return 2;
    }
    pszSrc = Widen(argv[1]);
    pszDst = Widen(argv[2]);
    if (!pszSrc || !pszDst) {
        fprintf(stderr, "host: the paths must be UTF-8\n");
        return 2;
    }
    pthread_mutex_init(&done.lock, NULL);
    pthread_cond_init(&done.cond, NULL);
    done.bDone = 0;
    hJob = Pellicor_Init(pszSrc, pszDst);
    if (!hJob) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    SetProcPercRange(hJob, 0, 100);
    SetCallback(hJob, OnEvent, &done);
    StartRepair(hJob);

    /* A run that fails before its copy sends no event: watch the code too. */
    pthread_mutex_lock(&done.lock);
    while (!done.bDone && GetRetCode(hJob) >= 0) {
        struct timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 250000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        if (pthread_cond_timedwait(&done.cond, &done.lock, &until) == ETIMEDOUT)
            fprintf(stderr, "\r%3ld %%", (long)GetProcPercValue(hJob));
    }
    pthread_mutex_unlock(&done.lock);
    /* Waits until the worker has closed both files. */
    StopRepair(hJob);
    nCode = GetRetCode(hJob);
    Pellicor_Uninit(hJob);
    pthread_cond_destroy(&done.cond);
    pthread_mutex_destroy(&done.lock);
    free(pszSrc);
    free(pszDst);

    fprintf(stderr, "\r%s\n", PellicorRetCodeName(nCode));
    return nCode == REPAIR_OK ? 0 : 1;
}

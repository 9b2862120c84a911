/* SPDX-License-Identifier: Zlib */
/* Damaged sources made from the real streams, the same bytes on every
 * platform, and the one way a host runs a repair of them and records what
 * it saw: the target, every event, the diagnostic lines and the result. */
#ifndef WINHOST_CASES_H
#define WINHOST_CASES_H

#include <stddef.h>
#include <stdint.h>

#include "pellicor_api.h"

typedef struct RepairCase {
    const char *pszName; /* file stem of the source, target and logs */
    int32_t nRangeLow;   /* progress range handed to SetProcPercRange */
    int32_t nRangeHigh;
} RepairCase;

extern const RepairCase g_aCases[];
extern const size_t g_nCases;

/* Writes DIR/NAME.vob for every case from STREAMS/ntsc.vob and pal.vob.
 * Directories are narrow paths in the platform's syntax. 0 on success. */
int MakeCaseSources(const char *pszStreamsDir, const char *pszDir);

/* Repairs DIR/NAME.vob into DIR/NAME.TAG.vob and writes DIR/NAME.TAG.events
 * (one line per event, then the result) and DIR/NAME.TAG.diag (the
 * library's standard output during the run). An existing target is removed
 * first. 0 when the run could be made and recorded. */
int RunCase(const PellicorApi *pApi, const RepairCase *pCase, const char *pszDir, const char *pszTag);

/* Widens an ASCII path into at most nUnits code units, terminator
 * included. */
void WidenAscii(const char *psz, pellicor_char16 *pDst, size_t nUnits);

#endif

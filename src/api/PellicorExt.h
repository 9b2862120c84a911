/* SPDX-License-Identifier: Zlib */
/*
 * PellicorExt.h - the engine's extension interface, for our own tools only:
 * the command, the benchmarks, the fuzzers and the tests, which link the
 * static core. Declarations only; the definitions are in src/api/, the
 * types they take in PellicorTypes.h. Neither libpellicor.so nor
 * Pellicor.dll exports these functions: hosts see the eight functions of
 * pellicor.h and nothing else.
 *
 * Every function takes a handle made by Pellicor_Init. A NULL handle is
 * accepted: PellicorExt_Configure answers PELLICOR_EXT_E_NULL_HANDLE,
 * getters answer zeros (or "ended"). No function throws.
 */
#ifndef PELLICOR_API_PELLICOREXT_H
#define PELLICOR_API_PELLICOREXT_H

#include <stddef.h>
#include <stdint.h>

#include "PellicorTypes.h"
#include "pellicor.h"

/* Every function here returns normally: to C++ callers it says so. */
#ifdef __cplusplus
#define PELLICOR_EXT_NOTHROW noexcept
#else
#define PELLICOR_EXT_NOTHROW
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Settings ---------------------------------------------------------- */

/* Fills *pSettings with what a job does unless told otherwise: diagnostic
 * lines to standard output, no rescue (one retry, no time limit, should it
 * be turned on), no dry run, no salvage, the clock from zero, no layout keeping, both sides
 * the paths given to Pellicor_Init, no observer. */
void PellicorExt_DefaultSettings(PellicorExtSettings *pSettings) PELLICOR_EXT_NOTHROW;

/* Gives the job the settings of its next runs, whole: the struct and what
 * its pointers point at are copied (what those point at in turn - contexts,
 * streams - must outlive every run that uses it), and each run works on the
 * copy taken when StartRepair starts it. Refused with
 * PELLICOR_EXT_E_RUN_LIVE, nothing changed, while a run is live (until
 * PellicorExt_HasRunEnded says it has ended). PELLICOR_EXT_OK, or a
 * PELLICOR_EXT_E_* code. */
int32_t PellicorExt_Configure(PELLICOR_HANDLE hJob, const PellicorExtSettings *pSettings) PELLICOR_EXT_NOTHROW;

/* ---- After (or during) a run ------------------------------------------ */

/* 1 when no run is live: none was started, or the last one's worker has
 * returned. Never waits. */
int PellicorExt_HasRunEnded(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW;

PellicorExtStats PellicorExt_GetStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW;

PellicorExtSalvageStats PellicorExt_GetSalvageStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW;

PellicorExtLayoutStats PellicorExt_GetLayoutStats(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW;

/* Only once the run has ended. */
PellicorExtError PellicorExt_GetLastError(PELLICOR_HANDLE hJob) PELLICOR_EXT_NOTHROW;

/* Copies at most nMax areas that the last rescue run did not read into pOut
 * (which may be NULL when nMax is 0), in source order, each run of one
 * status, and returns how many there are. Only once the run has ended. */
size_t PellicorExt_GetRescueAreas(PELLICOR_HANDLE hJob, PellicorExtRescueArea *pOut, size_t nMax) PELLICOR_EXT_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* PELLICOR_API_PELLICOREXT_H */

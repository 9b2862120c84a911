/* SPDX-License-Identifier: Zlib */
/*
 * pellicor.h - repair of damaged DVD-Video title files (VOB).
 *
 * A host creates a job for one source and one target path, may set a
 * progress range and a callback, starts the job on its own worker thread,
 * and follows it by polling or through callback events. A job can be
 * stopped and started again any number of times.
 *
 * Usable from C89 and C++ on 32-bit Windows (Pellicor.dll, stdcall,
 * undecorated names) and on POSIX systems (libpellicor.so).
 *
 * Diagnostic lines. A running job writes lines of its own ("CheckFile
 * ----...") to the process's standard output. A host whose standard output
 * carries something else (a pipe to another program, a protocol) silences
 * them by starting the process, or setting the variable before the library
 * is loaded, with the environment variable PELLICOR_DIAGNOSTICS=off. The
 * library reads it once, when it is loaded; any other value, or none,
 * leaves the lines as they are. Nothing else changes: results, events and
 * output files are the same either way.
 */
#ifndef PELLICOR_H
#define PELLICOR_H

#include <stddef.h>
#include <stdint.h>

#define PELLICOR_VERSION_MAJOR 1
#define PELLICOR_VERSION_MINOR 0
#define PELLICOR_VERSION_PATCH 0
/* One number to compare (10000 * major + 100 * minor + patch) and the
 * dotted form, "1.0.0"; both follow the three above. */
#define PELLICOR_VERSION (PELLICOR_VERSION_MAJOR * 10000 + PELLICOR_VERSION_MINOR * 100 + PELLICOR_VERSION_PATCH)
#define PELLICOR_QUOTE_(x) #x
#define PELLICOR_EXPAND_AND_QUOTE_(x) PELLICOR_QUOTE_(x)
#define PELLICOR_VERSION_STRING                                                                                        \
    PELLICOR_EXPAND_AND_QUOTE_(PELLICOR_VERSION_MAJOR)                                                                 \
    "." PELLICOR_EXPAND_AND_QUOTE_(PELLICOR_VERSION_MINOR) "." PELLICOR_EXPAND_AND_QUOTE_(PELLICOR_VERSION_PATCH)

/* Calling convention of every export and of the callback: stdcall on
 * 32-bit Windows (the callee removes its arguments), the default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define PELLICOR_CALL __stdcall
#else
#define PELLICOR_CALL
#endif

/* PELLICOR_STATIC: linking the static library. PELLICOR_BUILDING_DLL: the
 * DLL itself, whose exports come from its module definition file. */
#if defined(PELLICOR_STATIC) || defined(PELLICOR_BUILDING_DLL)
#define PELLICOR_API
#elif defined(_WIN32)
#define PELLICOR_API __declspec(dllimport)
#elif defined(__GNUC__) || defined(__clang__)
#define PELLICOR_API __attribute__((visibility("default")))
#else
#define PELLICOR_API
#endif

#if defined(__cplusplus)
#define PELLICOR_INLINE inline
#elif defined(_MSC_VER)
#define PELLICOR_INLINE __inline
#elif defined(__GNUC__)
#define PELLICOR_INLINE __inline__
#else
#define PELLICOR_INLINE
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 code unit of a path. Paths are NUL-terminated UTF-16 strings
 * in the platform's path syntax; on POSIX they are handed to the file
 * system as UTF-8. */
#if defined(_WIN32)
typedef wchar_t pellicor_char16;
#elif defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t pellicor_char16;
#else
typedef uint_least16_t pellicor_char16;
#endif

/* A path literal of pellicor_char16: PELLICOR_TEXT("damaged.vob") is
 * L"damaged.vob" on Windows and u"damaged.vob" elsewhere. Not defined for
 * C before C11 on POSIX, which has no such literal. */
#if defined(_WIN32)
#define PELLICOR_TEXT(s) L##s
#elif (defined(__cplusplus) && __cplusplus >= 201103L) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define PELLICOR_TEXT(s) u##s
#endif

/* Opaque job handle, valid from Pellicor_Init until Pellicor_Uninit. */
typedef struct PellicorJob *PELLICOR_HANDLE;

/* One-byte boolean; the exports that return it always return 1. */
typedef unsigned char PELLICOR_BOOL;

/* Events sent to the callback, always on the job's worker thread. */
#define REPAIR_EVENT_PROGRESS 0 /* value: the progress just computed */
#define REPAIR_EVENT_DONE 1     /* value: the high end of the range  */

/* Result codes: 0 is success, every error has the top bit set. */
#define REPAIR_OK ((int32_t)0)
#define REPAIR_E_NO_PATH ((int32_t)0x80000002)      /* a path given to Pellicor_Init was NULL */
#define REPAIR_E_OPEN_SOURCE ((int32_t)0x80000004)  /* the source cannot be opened for reading */
#define REPAIR_E_OPEN_TARGET ((int32_t)0x80000008)  /* the target cannot be opened, or is the source */
#define REPAIR_E_NO_CELL ((int32_t)0x80000010)      /* no two consecutive well-formed packs */
#define REPAIR_E_ABORTED ((int32_t)0x80000020)      /* the run was stopped */
#define REPAIR_E_WRITE_TARGET ((int32_t)0x80000040) /* a write, flush or close of the target failed */
#define REPAIR_E_READ_SOURCE ((int32_t)0x80000080)  /* a read of the source failed */

/*
 * The host's contract, in short (each prototype below says its part):
 * - Every function accepts a NULL handle and then does nothing (the getters
 *   answer 0). A handle is valid from Pellicor_Init until Pellicor_Uninit
 *   returns; a handle used after that is undefined behaviour.
 * - Any host thread may call any function, also on one job from several
 *   threads at once: the job serialises them under its lock.
 * - StartRepair, StopRepair and Pellicor_Uninit wait for a running worker
 *   to end. The callback runs on that worker, so it must not call them;
 *   one that does is answered without a wait (see each), and it should
 *   return promptly: every wait lasts as long as the callback does.
 * - Nothing leaves a function as an exception, and the library writes no
 *   file but the target; diagnostic lines go to standard output.
 */

/* The host's callback, always called on the job's worker thread. On 32-bit
 * Windows it is a stdcall function of five 32-bit stack arguments: event,
 * value low half, value high half, reserved (always 0) and the user value;
 * it removes its 20 bytes of arguments itself. The value is always the sign
 * extension of a signed 32-bit number. The library ignores the result.
 * It may call SetCallback, and StopRepair to ask for a stop; StartRepair
 * and Pellicor_Uninit are refused there. The other functions take the job
 * lock, which a host thread may be holding while it waits for this very
 * callback to return: call them from the callback only where no other
 * thread starts, stops or destroys the job meanwhile. */
typedef int32_t(PELLICOR_CALL *RepairCallback)(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData);

/* Creates a job for one source and one target path (copied; the caller's
 * strings may go at once). Nothing is opened yet: the run does that. NULL
 * only when memory is short. Either path may be NULL, in which case every
 * run ends with REPAIR_E_NO_PATH. Never waits. */
PELLICOR_API PELLICOR_HANDLE PELLICOR_CALL Pellicor_Init(const pellicor_char16 *pszSrcPath,
                                                         const pellicor_char16 *pszDstPath);
/* Stops the job as StopRepair does (waiting for its worker), then destroys
 * it: the handle is invalid once this returns. Returns 1. Called from the
 * job's own callback it does nothing and returns 0. */
PELLICOR_API PELLICOR_BOOL PELLICOR_CALL Pellicor_Uninit(PELLICOR_HANDLE hJob);
/* Stops a run that is going (waiting for it, as StopRepair does), resets
 * the result code to REPAIR_OK and starts a new run on a new worker thread;
 * returns without waiting for the new run. Returns 1, also when no thread
 * could be started (the result code then stays REPAIR_OK and no event
 * comes). Called from the job's own callback it does nothing and returns
 * 0. */
PELLICOR_API PELLICOR_BOOL PELLICOR_CALL StartRepair(PELLICOR_HANDLE hJob);
/* Asks a running job to stop and waits until its worker has ended and its
 * files are closed; the run ends with REPAIR_E_ABORTED unless it had already
 * ended. Without a running worker it only releases the last run's files.
 * Returns 1. Called from the job's own callback it only asks: the run ends
 * soon after the callback returns. */
PELLICOR_API PELLICOR_BOOL PELLICOR_CALL StopRepair(PELLICOR_HANDLE hJob);
/* Sets the progress range that the progress value is interpolated into;
 * ignored unless nLow < nHigh. Default 0 to 100. A run that is going uses
 * the new range from its next progress value on. Returns 1. Never waits
 * for a run. */
PELLICOR_API PELLICOR_BOOL PELLICOR_CALL SetProcPercRange(PELLICOR_HANDLE hJob, int32_t nLow, int32_t nHigh);
/* The last progress value computed by the current or last run, clamped to
 * 9999 from above; 0 before the first run. Never waits for a run. */
PELLICOR_API int32_t PELLICOR_CALL GetProcPercValue(PELLICOR_HANDLE hJob);
/* The result code of the current or last run: REPAIR_OK while a run is
 * going and has met no error, else the first error it met. Never waits for
 * a run. */
PELLICOR_API int32_t PELLICOR_CALL GetRetCode(PELLICOR_HANDLE hJob);
/* Registers or replaces the callback and its user value; a NULL callback
 * changes nothing. A run that is going uses the new pair from a later
 * event on, never a mix of old and new. Takes no lock and never waits; may
 * be called from the callback. */
PELLICOR_API void PELLICOR_CALL SetCallback(PELLICOR_HANDLE hJob, RepairCallback pfnCallback, void *pUserData);

/* The eight functions as pointer types, for hosts that resolve them at run
 * time: PFN_StartRepair pfnStart = (PFN_StartRepair)GetProcAddress(hDll,
 * "StartRepair"). Each has the prototype and the contract of its function. */
typedef PELLICOR_HANDLE(PELLICOR_CALL *PFN_Pellicor_Init)(const pellicor_char16 *pszSrcPath,
                                                          const pellicor_char16 *pszDstPath);
typedef PELLICOR_BOOL(PELLICOR_CALL *PFN_Pellicor_Uninit)(PELLICOR_HANDLE hJob);
typedef PELLICOR_BOOL(PELLICOR_CALL *PFN_StartRepair)(PELLICOR_HANDLE hJob);
typedef PELLICOR_BOOL(PELLICOR_CALL *PFN_StopRepair)(PELLICOR_HANDLE hJob);
typedef PELLICOR_BOOL(PELLICOR_CALL *PFN_SetProcPercRange)(PELLICOR_HANDLE hJob, int32_t nLow, int32_t nHigh);
typedef int32_t(PELLICOR_CALL *PFN_GetProcPercValue)(PELLICOR_HANDLE hJob);
typedef int32_t(PELLICOR_CALL *PFN_GetRetCode)(PELLICOR_HANDLE hJob);
typedef void(PELLICOR_CALL *PFN_SetCallback)(PELLICOR_HANDLE hJob, RepairCallback pfnCallback, void *pUserData);

/* The name of a result code, for messages. */
static PELLICOR_INLINE const char *PellicorRetCodeName(int32_t nCode)
{
    switch (nCode) {
    case REPAIR_OK: return "REPAIR_OK";
    case REPAIR_E_NO_PATH: return "REPAIR_E_NO_PATH";
    case REPAIR_E_OPEN_SOURCE: return "REPAIR_E_OPEN_SOURCE";
    case REPAIR_E_OPEN_TARGET: return "REPAIR_E_OPEN_TARGET";
    case REPAIR_E_NO_CELL: return "REPAIR_E_NO_CELL";
    case REPAIR_E_ABORTED: return "REPAIR_E_ABORTED";
    case REPAIR_E_WRITE_TARGET: return "REPAIR_E_WRITE_TARGET";
    case REPAIR_E_READ_SOURCE: return "REPAIR_E_READ_SOURCE";
    default: return "unknown result code";
    }
}

#ifdef __cplusplus
}
#endif

#endif /* PELLICOR_H */

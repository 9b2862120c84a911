/* SPDX-License-Identifier: Zlib */
// Thread creation, joining and priority.
#ifndef PELLICOR_PLATFORM_THREAD_H
#define PELLICOR_PLATFORM_THREAD_H

#if defined(_WIN32) && !defined(_WIN64)
#define PELLICOR_THREADCALL __stdcall
#else
#define PELLICOR_THREADCALL
#endif

namespace pellicor {
namespace platform {

typedef unsigned(PELLICOR_THREADCALL *ThreadEntry)(void *pParam);

// A joinable thread. The handle may be waited on any number of times, from
// any thread but the one it names, until it is closed.
typedef struct ThreadObject *ThreadHandle;

// Starts pfnEntry(pParam) on a new thread with the default stack; NULL on
// failure.
ThreadHandle ThreadStart(ThreadEntry pfnEntry, void *pParam);
// Waits without time limit for the thread to end; false for a NULL handle.
bool ThreadWait(ThreadHandle hThread);
// Releases the handle; the thread must have ended (ThreadWait returned).
void ThreadClose(ThreadHandle hThread);
// Raises the thread to the time-critical priority where the platform lets
// an ordinary process do so; false when it could not.
bool ThreadSetTimeCritical(ThreadHandle hThread);
void SleepMilliseconds(unsigned nMilliseconds);

} // namespace platform
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "../Thread.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <process.h>
#include <windows.h>

namespace pellicor {
namespace platform {

static HANDLE AsHandle(ThreadHandle hThread)
{
    return reinterpret_cast<HANDLE>(hThread);
}

ThreadHandle ThreadStart(ThreadEntry pfnEntry, void *pParam)
{
    // _beginthreadex also sets up the C run-time's per-thread data. It returns 0 on failure, which
    // becomes the NULL handle, and the handle it gives stays open until ThreadClose.
    uintptr_t h = _beginthreadex(NULL, 0, pfnEntry, pParam, 0, NULL);
    return reinterpret_cast<ThreadHandle>(h);
}

bool ThreadWait(ThreadHandle hThread)
{
    // An ended thread stays signalled, so later waits on the same handle return at once.
    return hThread && WaitForSingleObject(AsHandle(hThread), INFINITE) == WAIT_OBJECT_0;
}

void ThreadClose(ThreadHandle hThread)
{
    if (hThread)
        CloseHandle(AsHandle(hThread));
}

bool ThreadSetTimeCritical(ThreadHandle hThread)
{
    return hThread && SetThreadPriority(AsHandle(hThread), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

void SleepMilliseconds(unsigned nMilliseconds)
{
    // A value of 0 only gives up the rest of the time slice.
    Sleep(nMilliseconds);
}

} // namespace platform
} // namespace pellicor

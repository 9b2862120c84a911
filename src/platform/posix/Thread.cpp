// SPDX-License-Identifier: Zlib
#include "../Thread.h"

#include <mutex>
#include <new>
#include <pthread.h>
#include <time.h>

namespace pellicor {
namespace platform {

// pthread_join may be called once; the handle makes the wait repeatable.
struct ThreadObject {
    pthread_t thread;
    ThreadEntry pfnEntry;
    void *pParam;
    std::mutex joinMutex;
    bool bJoined = false;
};

static void *ThreadTrampoline(void *pArg)
{
    ThreadObject *pThread = static_cast<ThreadObject *>(pArg);
    pThread->pfnEntry(pThread->pParam);
    return nullptr;
}

ThreadHandle ThreadStart(ThreadEntry pfnEntry, void *pParam)
{
    ThreadObject *pThread = new (std::nothrow) ThreadObject;
    if (!pThread)
        return nullptr;
    pThread->pfnEntry = pfnEntry;
    pThread->pParam = pParam;
    if (pthread_create(&pThread->thread, nullptr, ThreadTrampoline, pThread) != 0) {
        delete pThread;
        return nullptr;
    }
    return pThread;
}

bool ThreadWait(ThreadHandle hThread)
{
    if (!hThread)
        return false;
    std::lock_guard<std::mutex> lock(hThread->joinMutex);
    if (!hThread->bJoined) {
        if (pthread_join(hThread->thread, nullptr) != 0)
            return false;
        hThread->bJoined = true;
    }
    return true;
}

void ThreadClose(ThreadHandle hThread)
{
    if (!hThread)
        return;
    // A thread that was never joined is detached so that its resources
    // go back to the system when it ends.
    if (!hThread->bJoined)
        pthread_detach(hThread->thread);
    delete hThread;
}

// Real-time scheduling is the only priority above normal that POSIX offers
// an unprivileged caller nothing of, and given to a thread that polls it
// would starve the host; the priority stays as it is.
bool ThreadSetTimeCritical(ThreadHandle hThread)
{
    (void)hThread;
    return false;
}

void SleepMilliseconds(unsigned nMilliseconds)
{
    struct timespec ts;
    ts.tv_sec = nMilliseconds / 1000;
    ts.tv_nsec = static_cast<long>(nMilliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace platform
} // namespace pellicor

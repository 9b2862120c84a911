/* SPDX-License-Identifier: Zlib */
// A reusable worker thread: one virtual body, a stop event the body polls,
// a done event signalled once the body has returned, and a state.
#ifndef PELLICOR_THREAD_BASETHREAD_H
#define PELLICOR_THREAD_BASETHREAD_H

#include <atomic>
#include <cstdint>

#include "../platform/Sync.h"
#include "../platform/Thread.h"

namespace pellicor {

enum {
    THREAD_IDLE = 0,     // constructed, or destroyed; no thread started
    THREAD_RUNNING = 1,  // started, body not yet returned
    THREAD_PAUSED = 2,   // counts as live; nothing in this system enters it
    THREAD_FINISHED = 3, // the body of the last started thread has returned
};

// The line that tells that no thread could be started.
extern const char kStartFailureLine[];

class BaseThread {
public:
    BaseThread();
    // Not virtual: an object is destroyed through its most derived type,
    // whose destructor must already have ended the run.
    ~BaseThread();
    BaseThread(const BaseThread &) = delete;
    BaseThread &operator=(const BaseThread &) = delete;

    // Starts Run on a new thread. False when a thread is live or none could
    // be created; in the second case both events are left signalled.
    bool Start();
    // 1 when the thread was live and the stop event is now signalled, else 0.
    int RequestStop();
    // The thread's body. This one polls the stop event until it is set.
    virtual void Run();

    // True while the state is THREAD_RUNNING or THREAD_PAUSED.
    bool IsLive() const;
    // True on this object's own worker thread, while it runs the body: a
    // call from there must not wait for the thread it is on.
    bool IsWorkerThread() const;
    int32_t GetState() const { return m_nState.load(std::memory_order_acquire); }
    // True when both events exist; a constructor that could not create
    // them leaves an object that must not be started.
    bool HasEvents() const { return m_hStopEvent && m_hDoneEvent; }

    static unsigned PELLICOR_THREADCALL ThreadProc(void *pParam);

protected:
    // Tells that Start could not create a thread. This one prints the line
    // to standard output; a job sends it where its other lines go.
    virtual void ReportStartFailure();
    // For subclasses that run steps of the body on their own thread (stage
    // benchmarks): withdraws the stop request that a new object starts
    // with, so that the steps' polls see none. Does nothing while a thread
    // is live.
    void ClearStopRequest();
    // Waits for the end of a live run: the done event, then the thread.
    // Never called on the worker thread itself.
    void WaitForRunEnd();
    // Waits for the last started thread and closes its handle, so that no
    // handle outlives the thread it names. Only when no thread is live.
    void ReleaseThread();

    platform::ThreadHandle m_hThread;
    platform::EventHandle m_hStopEvent;
    platform::EventHandle m_hDoneEvent;
    std::atomic<int32_t> m_nPauseCount;
    std::atomic<int32_t> m_nState;
};

// Holds a critical section for its scope; leaves it exactly once.
class CSingleLock1 {
public:
    explicit CSingleLock1(platform::CriticalSection *pcs);
    virtual ~CSingleLock1();
    CSingleLock1(const CSingleLock1 &) = delete;
    CSingleLock1 &operator=(const CSingleLock1 &) = delete;

private:
    platform::CriticalSection *m_pcs;
    int32_t m_bLocked;
};

} // namespace pellicor

#endif

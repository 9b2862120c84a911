// SPDX-License-Identifier: Zlib
#include "BaseThread.h"

#include <cstdio>

namespace pellicor {

// The object whose body this thread runs, if any.
static thread_local const BaseThread *t_pWorkerOf = nullptr;

const char kStartFailureLine[] = "BaseThread::Start() Failed.\r\n";

BaseThread::BaseThread()
    : m_hThread(nullptr), m_hStopEvent(nullptr), m_hDoneEvent(nullptr), m_nPauseCount(0), m_nState(THREAD_IDLE)
{
    // Both handles are created here because the destructor closes both, whether or not Start was
    // ever called.
    m_hStopEvent = platform::EventCreate(true);
    m_hDoneEvent = platform::EventCreate(true);
}

BaseThread::~BaseThread()
{
    RequestStop();
    WaitForRunEnd();
    ReleaseThread();
    m_nPauseCount.store(0);
    m_nState.store(THREAD_IDLE);
    // Both events must outlive the thread: the body polls one, and ThreadProc signals the other
    // after Run has returned.
    platform::EventClose(m_hStopEvent);
    m_hStopEvent = nullptr;
    platform::EventClose(m_hDoneEvent);
    m_hDoneEvent = nullptr;
}

bool BaseThread::IsLive() const
{
    int32_t nState = GetState();
    return nState == THREAD_RUNNING || nState == THREAD_PAUSED;
}

bool BaseThread::IsWorkerThread() const
{
    return t_pWorkerOf == this;
}

bool BaseThread::Start()
{
    if (IsLive())
        return false;
    // The previous thread has returned from its body; collect it before
    // its handle is replaced.
    ReleaseThread();
    // A stop left signalled from an earlier run would end the base Run at its first poll, and a
    // stale done event would wake WaitForRunEnd too early.
    platform::EventReset(m_hStopEvent);
    platform::EventReset(m_hDoneEvent);

    // The state must read RUNNING before the body can run, so that a body
    // that returns at once still leaves FINISHED.
    int32_t nOldState = m_nState.load();
    // Kept for a failed creation, so that an object that read THREAD_FINISHED reads so again and
    // Start may be retried.
    int32_t nOldPauses = m_nPauseCount.load();
    m_nPauseCount.store(0);
    m_nState.store(THREAD_RUNNING, std::memory_order_release);
    m_hThread = platform::ThreadStart(&BaseThread::ThreadProc, this);
    if (!m_hThread) {
        m_nState.store(nOldState);
        m_nPauseCount.store(nOldPauses);
        platform::EventSet(m_hStopEvent);
        platform::EventSet(m_hDoneEvent);
        ReportStartFailure();
        return false;
    }
    platform::SleepMilliseconds(1);
    return true;
}

void BaseThread::ReportStartFailure()
{
    std::fputs(kStartFailureLine, stdout);
}

void BaseThread::ClearStopRequest()
{
    // During a live run a reset could erase a stop the body has not polled yet.
    if (!IsLive())
        platform::EventReset(m_hStopEvent);
}

int BaseThread::RequestStop()
{
    if (!IsLive())
        return 0;
    platform::EventSet(m_hStopEvent);
    return 1;
}

void BaseThread::Run()
{
    while (!platform::EventPoll(m_hStopEvent)) {
    }
}

unsigned PELLICOR_THREADCALL BaseThread::ThreadProc(void *pParam)
{
    if (!pParam)
        return 0;
    BaseThread *pThis = static_cast<BaseThread *>(pParam);
    // The mark is thread-local, so IsWorkerThread holds on this thread alone, and only until Run
    // returns.
    t_pWorkerOf = pThis;
    pThis->Run();
    t_pWorkerOf = nullptr;
    // The waiter this wakes may still read THREAD_RUNNING; WaitForRunEnd therefore waits for the
    // thread as well, which covers the store below.
    platform::EventSet(pThis->m_hDoneEvent);
    pThis->m_nState.store(THREAD_FINISHED, std::memory_order_release);
    return 0;
}

void BaseThread::WaitForRunEnd()
{
    if (IsLive() && platform::EventWait(m_hDoneEvent))
        platform::ThreadWait(m_hThread);
}

void BaseThread::ReleaseThread()
{
    if (!m_hThread)
        return;
    // THREAD_FINISHED is stored just before ThreadProc returns, so the thread may still be on its
    // way out here.
    platform::ThreadWait(m_hThread);
    platform::ThreadClose(m_hThread);
    // Null makes a second call do nothing.
    m_hThread = nullptr;
}

CSingleLock1::CSingleLock1(platform::CriticalSection *pcs) : m_pcs(pcs), m_bLocked(1)
{
    m_pcs->Enter();
}

CSingleLock1::~CSingleLock1()
{
    if (m_bLocked)
        m_pcs->Leave();
    m_bLocked = 0;
}

} // namespace pellicor

// SPDX-License-Identifier: Zlib
// The worker thread base at its edges: refused and repeated starts, stop
// requests without a live thread, the entry routine, the scoped lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "thread/BaseThread.h"

using pellicor::BaseThread;
using pellicor::CSingleLock1;
namespace platform = pellicor::platform;

namespace {

// Shows the handle and both events. Its body is the default one, which
// runs until a stop is requested.
class ProbeThread : public BaseThread {
public:
    platform::ThreadHandle Handle() const { return m_hThread; }
    bool StopSignalled() const { return platform::EventPoll(m_hStopEvent); }
    bool DoneSignalled() const { return platform::EventPoll(m_hDoneEvent); }
    // The done event, then the thread: afterwards nothing of the worker
    // touches the object.
    void WaitEnd() { WaitForRunEnd(); }
};

// A body that returns at once.
class InstantThread : public ProbeThread {
public:
    void Run() override { m_nRuns.fetch_add(1); }
    std::atomic<int> m_nRuns{0};
};

} // namespace

TEST(BaseThread, NeverStartedObjectIsIdleAndGoesAtOnce)
{
    ProbeThread t;
    EXPECT_EQ(t.GetState(), pellicor::THREAD_IDLE);
    EXPECT_EQ(t.Handle(), nullptr);
    EXPECT_TRUE(t.StopSignalled());
    EXPECT_TRUE(t.DoneSignalled());
    EXPECT_EQ(t.RequestStop(), 0);
    EXPECT_EQ(t.GetState(), pellicor::THREAD_IDLE);
}

TEST(BaseThread, StartOnALiveObjectIsRefusedAndChangesNothing)
{
    ProbeThread t;
    ASSERT_TRUE(t.Start());
    const platform::ThreadHandle hThread = t.Handle();
    EXPECT_NE(hThread, nullptr);
    EXPECT_EQ(t.GetState(), pellicor::THREAD_RUNNING);
    EXPECT_FALSE(t.StopSignalled());
    EXPECT_FALSE(t.DoneSignalled());

    EXPECT_FALSE(t.Start());
    EXPECT_EQ(t.Handle(), hThread);
    EXPECT_EQ(t.GetState(), pellicor::THREAD_RUNNING);
    EXPECT_FALSE(t.StopSignalled());
    EXPECT_FALSE(t.DoneSignalled());

    EXPECT_EQ(t.RequestStop(), 1);
    EXPECT_TRUE(t.StopSignalled());
    t.WaitEnd();
    EXPECT_EQ(t.GetState(), pellicor::THREAD_FINISHED);
    EXPECT_TRUE(t.DoneSignalled());
}

// The state reads RUNNING before the body can run, so a body that returns
// at once always leaves FINISHED; repeated so that the worker sometimes
// wins the race against Start's own return.
TEST(BaseThread, InstantBodyLeavesFinishedAndStartsAgain)
{
#ifdef _WIN32
    const int nRounds = 50;
#else
    const int nRounds = 300;
#endif
    InstantThread t;
    for (int i = 0; i < nRounds; ++i) {
        ASSERT_TRUE(t.Start()) << "round " << i;
        t.WaitEnd();
        ASSERT_EQ(t.GetState(), pellicor::THREAD_FINISHED) << "round " << i;
        EXPECT_TRUE(t.DoneSignalled());
        // A run that ended by itself leaves the stop event reset, and a
        // stop request now finds nothing live and signals nothing.
        EXPECT_FALSE(t.StopSignalled());
        EXPECT_EQ(t.RequestStop(), 0);
        EXPECT_FALSE(t.StopSignalled());
        EXPECT_EQ(t.m_nRuns.load(), i + 1);
    }
}

TEST(BaseThread, DestructorStopsALiveRun)
{
    BaseThread t;
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(t.IsLive());
    // Leaving the scope requests the stop and joins the worker.
}

TEST(BaseThread, ThreadProcWithNullReturnsZero)
{
    EXPECT_EQ(BaseThread::ThreadProc(nullptr), 0u);
}

// The main thread holds the lock once by hand and once through a scoped
// holder that an exception leaves: afterwards it must still hold it exactly
// once, so another thread gets it only after the hand-made Leave.
TEST(CSingleLock1, ExceptionLeavesTheLockExactlyOnce)
{
    platform::CriticalSection cs;
    cs.Enter();
    try {
        CSingleLock1 lock(&cs);
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error &) {
    }

    std::atomic<bool> bTaken{false};
    std::thread other([&] {
        cs.Enter();
        bTaken.store(true);
        cs.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bTaken.load()) << "the holder left the lock twice";
    cs.Leave();
    other.join();
    EXPECT_TRUE(bTaken.load());
}

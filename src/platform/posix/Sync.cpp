// SPDX-License-Identifier: Zlib
#include "../Sync.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

namespace pellicor {
namespace platform {

CriticalSection::CriticalSection() {}
CriticalSection::~CriticalSection() {}
void CriticalSection::Enter()
{
    m_mutex.lock();
}
void CriticalSection::Leave()
{
    m_mutex.unlock();
}

// The flag is the event's whole state. The mutex orders changes to it against a waiter's test, and
// the condition variable wakes the waiters.
struct EventObject {
    std::mutex mutex;
    std::condition_variable cond;
    // Read without the mutex by EventPoll, so that polling once per pack
    // costs one load.
    std::atomic<bool> bSignalled{false};
};

EventHandle EventCreate(bool bSignalled)
{
    EventObject *pEvent = new (std::nothrow) EventObject;
    // A failed allocation is passed on as NULL, which the other event functions accept.
    if (pEvent)
        pEvent->bSignalled.store(bSignalled);
    return pEvent;
}

void EventSet(EventHandle hEvent)
{
    if (!hEvent)
        return;
    {
        // Storing under the mutex keeps the change from falling between a waiter's test of the
        // flag and its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(hEvent->mutex);
        hEvent->bSignalled.store(true, std::memory_order_release);
    }
    // The event is manual-reset, so one set releases all waiters, not just one.
    hEvent->cond.notify_all();
}

void EventReset(EventHandle hEvent)
{
    if (!hEvent)
        return;
    std::lock_guard<std::mutex> lock(hEvent->mutex);
    hEvent->bSignalled.store(false, std::memory_order_release);
}

bool EventPoll(EventHandle hEvent)
{
    return hEvent && hEvent->bSignalled.load(std::memory_order_acquire);
}

bool EventWait(EventHandle hEvent)
{
    if (!hEvent)
        return false;
    std::unique_lock<std::mutex> lock(hEvent->mutex);
    // The flag is tested before sleeping and after every wake-up, so a signalled event returns at
    // once and a spurious wake-up does not end the wait.
    hEvent->cond.wait(lock, [hEvent] { return hEvent->bSignalled.load(std::memory_order_acquire); });
    return true;
}

void EventClose(EventHandle hEvent)
{
    delete hEvent;
}

} // namespace platform
} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// Locks and events: the small part of the kernel's synchronisation services
// that the job and its worker thread use.
#ifndef PELLICOR_PLATFORM_SYNC_H
#define PELLICOR_PLATFORM_SYNC_H

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <mutex>
#endif

namespace pellicor {
namespace platform {

// A lock that the thread holding it may take again (re-entrant), as the
// job lock must be.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

    void Enter();
    void Leave();

private:
#if defined(_WIN32)
    CRITICAL_SECTION m_cs;
#else
    std::recursive_mutex m_mutex;
#endif
};

// A manual-reset event: stays signalled until reset.
typedef struct EventObject *EventHandle;

// NULL when the event cannot be created.
EventHandle EventCreate(bool bSignalled);
void EventSet(EventHandle hEvent);
void EventReset(EventHandle hEvent);
// Zero time-out test; true when signalled. Cheap enough to call per pack.
bool EventPoll(EventHandle hEvent);
// Waits without time limit; false when the wait cannot be made (NULL handle).
bool EventWait(EventHandle hEvent);
void EventClose(EventHandle hEvent);

} // namespace platform
} // namespace pellicor

#endif

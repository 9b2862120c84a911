// SPDX-License-Identifier: Zlib
#include "../Sync.h"

namespace pellicor {
namespace platform {

CriticalSection::CriticalSection()
{
    InitializeCriticalSection(&m_cs);
}
CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&m_cs);
}
// A CRITICAL_SECTION counts the entries of its owner, so each Enter needs its own Leave before
// another thread gets in.
void CriticalSection::Enter()
{
    EnterCriticalSection(&m_cs);
}
void CriticalSection::Leave()
{
    LeaveCriticalSection(&m_cs);
}

// Here an EventHandle is the kernel handle itself under an opaque type; no EventObject exists
// behind it.
static HANDLE AsHandle(EventHandle hEvent)
{
    return reinterpret_cast<HANDLE>(hEvent);
}

EventHandle EventCreate(bool bSignalled)
{
    // The first TRUE asks for manual reset: a successful wait leaves the event signalled. Failure
    // gives NULL, which passes through the cast.
    return reinterpret_cast<EventHandle>(CreateEventW(NULL, TRUE, bSignalled ? TRUE : FALSE, NULL));
}

void EventSet(EventHandle hEvent)
{
    if (hEvent)
        SetEvent(AsHandle(hEvent));
}

void EventReset(EventHandle hEvent)
{
    if (hEvent)
        ResetEvent(AsHandle(hEvent));
}

bool EventPoll(EventHandle hEvent)
{
    // A failed wait also reads as not signalled.
    return hEvent && WaitForSingleObject(AsHandle(hEvent), 0) == WAIT_OBJECT_0;
}

bool EventWait(EventHandle hEvent)
{
    return hEvent && WaitForSingleObject(AsHandle(hEvent), INFINITE) == WAIT_OBJECT_0;
}

void EventClose(EventHandle hEvent)
{
    if (hEvent)
        CloseHandle(AsHandle(hEvent));
}

} // namespace platform
} // namespace pellicor

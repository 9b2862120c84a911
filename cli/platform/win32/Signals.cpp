// SPDX-License-Identifier: Zlib
#include "platform/Signals.h"

#include <windows.h>

#include "ConsoleEvents.h"

namespace pellicor {
namespace cli {

// An auto-reset event: setting it is what wakes the main thread, and a wait
// that returns takes every wake-up set before it.
static HANDLE g_hWake = nullptr;
static volatile LONG g_nStop = STOP_NONE;

static StopRequest StopFor(DWORD nEvent)
{
    switch (nEvent) {
    case CTRL_C_EVENT: return STOP_INTERRUPT;
    case CTRL_CLOSE_EVENT: return STOP_HANGUP;
    default: return STOP_TERMINATE; // Ctrl-Break, the end of the session
    }
}

BOOL WINAPI OnConsoleEvent(DWORD nEvent)
{
    InterlockedCompareExchange(&g_nStop, LONG(StopFor(nEvent)), LONG(STOP_NONE));
    SetEvent(g_hWake);
    if (nEvent == CTRL_C_EVENT || nEvent == CTRL_BREAK_EVENT)
        return TRUE;
    // The system allows some seconds before it ends the process anyway.
    Sleep(INFINITE);
    return TRUE;
}

bool InstallSignalHandlers(std::string &strWhy)
{
    g_hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!g_hWake) {
        strWhy = "cannot create an event";
        return false;
    }
    // Without a console there are no console events to stop on; the
    // command runs on all the same.
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    return true;
}

StopRequest ReceivedStop()
{
    return StopRequest(InterlockedCompareExchange(&g_nStop, 0, 0));
}

void WakeMainThread()
{
    SetEvent(g_hWake);
}

void WaitForWakeup(int nMillis)
{
    WaitForSingleObject(g_hWake, DWORD(nMillis));
}

void EndAsByClosedPipe() {}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
// The console's events as the Windows command's stop requests. Under Wine
// no program can raise Ctrl-Break or a close for another one without a
// display, so the handler is called here as the system calls it, on a
// thread of its own; Ctrl-C is raised for real by test_cli_windows.py.
// The stop request is kept for the whole process (the first one wins), so
// each case runs in a process of its own.
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <windows.h>

#include "platform/Signals.h"
#include "platform/win32/ConsoleEvents.h"

using namespace pellicor::cli;

static DWORD WINAPI RaiseEvent(LPVOID pEvent)
{
    return OnConsoleEvent(DWORD(reinterpret_cast<uintptr_t>(pEvent)));
}

// Raises each event in turn, each once the one before has woken the main
// thread, and exits with the stop request the command would act on.
static void ExitWithStopAfter(std::initializer_list<DWORD> events)
{
    std::string strWhy;
    if (!InstallSignalHandlers(strWhy))
        std::exit(100);
    for (DWORD nEvent : events) {
        const HANDLE hThread =
            CreateThread(nullptr, 0, RaiseEvent, reinterpret_cast<LPVOID>(uintptr_t(nEvent)), 0, nullptr);
        WaitForWakeup(60000);
        const bool bReturns = nEvent == CTRL_C_EVENT || nEvent == CTRL_BREAK_EVENT;
        // A handler that returned after a close would let the system end
        // the process before the temporary files are gone.
        if (WaitForSingleObject(hThread, bReturns ? INFINITE : 100) != (bReturns ? WAIT_OBJECT_0 : WAIT_TIMEOUT))
            std::exit(101);
    }
    std::exit(int(ReceivedStop()));
}

TEST(ConsoleEvents, EachAsksForItsStop)
{
    const struct {
        DWORD nEvent;
        StopRequest eStop;
    } kCases[] = {
        {CTRL_C_EVENT, STOP_INTERRUPT},      {CTRL_BREAK_EVENT, STOP_TERMINATE},    {CTRL_CLOSE_EVENT, STOP_HANGUP},
        {CTRL_LOGOFF_EVENT, STOP_TERMINATE}, {CTRL_SHUTDOWN_EVENT, STOP_TERMINATE},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.nEvent);
        EXPECT_EXIT(ExitWithStopAfter({c.nEvent}), ::testing::ExitedWithCode(int(c.eStop)), "");
    }
}

TEST(ConsoleEvents, TheFirstStopWins)
{
    EXPECT_EXIT(ExitWithStopAfter({CTRL_BREAK_EVENT, CTRL_C_EVENT}), ::testing::ExitedWithCode(int(STOP_TERMINATE)),
                "");
    EXPECT_EXIT(ExitWithStopAfter({CTRL_C_EVENT, CTRL_CLOSE_EVENT}), ::testing::ExitedWithCode(int(STOP_INTERRUPT)),
                "");
}

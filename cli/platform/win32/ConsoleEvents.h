/* SPDX-License-Identifier: Zlib */
// The handler of the console's events (Ctrl-C, Ctrl-Break, the console
// closed, the session ending), installed by InstallSignalHandlers. The
// system calls it on a thread of its own for each event.
#ifndef PELLICOR_CLI_PLATFORM_WIN32_CONSOLEEVENTS_H
#define PELLICOR_CLI_PLATFORM_WIN32_CONSOLEEVENTS_H

#include <windows.h>

namespace pellicor {
namespace cli {

// Records the stop request the event means (the first one wins) and wakes
// the main thread. Returns at once for Ctrl-C and Ctrl-Break; after the
// others the system ends the process when the handler returns, so it never
// does: the main thread stops the runs, removes their temporary files and
// exits with its status meanwhile.
BOOL WINAPI OnConsoleEvent(DWORD nEvent);

} // namespace cli
} // namespace pellicor

#endif

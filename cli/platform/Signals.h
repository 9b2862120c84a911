/* SPDX-License-Identifier: Zlib */
// Wakes the command's main thread: when it is asked to stop (SIGINT,
// SIGTERM and SIGHUP; on Windows the console's Ctrl-C, Ctrl-Break and close),
// and for the end of a run reported on a worker thread. Both only set a
// flag and wake a waiting main thread (async-signal-safe on POSIX); the
// main thread does the work that follows.
#ifndef PELLICOR_CLI_PLATFORM_SIGNALS_H
#define PELLICOR_CLI_PLATFORM_SIGNALS_H

#include <string>

namespace pellicor {
namespace cli {

enum StopRequest {
    STOP_NONE,
    STOP_INTERRUPT, // SIGINT, Ctrl-C
    STOP_TERMINATE, // SIGTERM; Ctrl-Break, the end of the session on Windows
    STOP_HANGUP,    // SIGHUP; the console closed on Windows
};

// Installs the handlers and what wakes the main thread. False, with the
// reason in strWhy, when that cannot be made.
bool InstallSignalHandlers(std::string &strWhy);
// The first stop request that arrived, else STOP_NONE.
StopRequest ReceivedStop();
// Wakes WaitForWakeup; callable from any thread and from a signal handler.
void WakeMainThread();
// Sleeps until woken or nMillis have passed; takes every pending wake-up.
void WaitForWakeup(int nMillis);
// Ends the process as shell tools end when their output's reader has gone:
// quietly, killed by SIGPIPE where there is one (the command ignores it
// while it works, so that a repair is never cut off half-way). Returns
// where there is none; the caller then ends quietly with its status.
void EndAsByClosedPipe();

} // namespace cli
} // namespace pellicor

#endif

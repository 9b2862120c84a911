// Wakes the command's main thread: for SIGINT, SIGTERM and SIGHUP, and for the end
// of a run reported on a worker thread. Both only write one byte to a pipe
// (async-signal-safe); the main thread does the work that follows.
#ifndef PELLICOR_CLI_SIGNALS_H
#define PELLICOR_CLI_SIGNALS_H

namespace pellicor {
namespace cli {

// Makes the pipe and installs the handlers. False when the pipe cannot be
// made.
bool InstallSignalHandlers();
// SIGINT, SIGTERM or SIGHUP once one has arrived (the first one wins), else 0.
int ReceivedSignal();
// Wakes Wait; callable from any thread and from a signal handler.
void WakeMainThread();
// Sleeps until woken or nMillis have passed; takes every pending wake-up.
void WaitForWakeup(int nMillis);

} // namespace cli
} // namespace pellicor

#endif

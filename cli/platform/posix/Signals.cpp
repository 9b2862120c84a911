// SPDX-License-Identifier: Zlib
#include "platform/Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pellicor {
namespace cli {

// A self-pipe: a signal handler may write a byte, and poll wakes on it.
static int g_aPipe[2] = {-1, -1};
static volatile sig_atomic_t g_nStop = STOP_NONE;

static void OnSignal(int nSignal)
{
    if (g_nStop == STOP_NONE)
        g_nStop = nSignal == SIGTERM ? STOP_TERMINATE : nSignal == SIGHUP ? STOP_HANGUP : STOP_INTERRUPT;
    WakeMainThread();
}

bool InstallSignalHandlers(std::string &strWhy)
{
    if (pipe2(g_aPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        strWhy = "out of file descriptors";
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A closed terminal stops the job like SIGTERM: the temporary target is
    // removed rather than left behind by a killed process.
    sigaction(SIGHUP, &sa, nullptr);
    // A reader that goes away (pellicor scan | head) must not kill a repair
    // half-way either; the lost output is the only loss.
    signal(SIGPIPE, SIG_IGN);
    // Past the file-size limit (ulimit -f) a write is to fail with EFBIG,
    // which the command reports and cleans up after, rather than kill the
    // process and leave its temporary folder behind.
    signal(SIGXFSZ, SIG_IGN);
    return true;
}

StopRequest ReceivedStop()
{
    return StopRequest(g_nStop);
}

void WakeMainThread()
{
    const int nSaved = errno;
    const char c = 1;
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    ssize_t n = write(g_aPipe[1], &c, 1);
    (void)n;
    errno = nSaved;
}

void EndAsByClosedPipe()
{
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

void WaitForWakeup(int nMillis)
{
    struct pollfd pfd = {g_aPipe[0], POLLIN, 0};
    if (poll(&pfd, 1, nMillis) > 0) {
        char buf[64];
        while (read(g_aPipe[0], buf, sizeof buf) > 0) {
        }
    }
}

} // namespace cli
} // namespace pellicor

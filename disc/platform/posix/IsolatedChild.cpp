// SPDX-License-Identifier: Zlib
// The child is a fork: it runs the job on the parent's copy of everything
// and hands its answer back through a pipe.
#include "Isolated.h"

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace pellicor {
namespace disc {

bool WriteAll(int nFd, const void *p, size_t nLen)
{
    const char *pc = static_cast<const char *>(p);
    while (nLen > 0) {
        const ssize_t n = write(nFd, pc, nLen);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pc += n;
        nLen -= size_t(n);
    }
    return true;
}

bool RunIsolated(const IsolatedJob &job, const std::string &strPath, int nArg, std::string &strOut)
{
    strOut.clear();
    int aPipe[2];
    if (pipe(aPipe) != 0)
        return false;
    // What this process has buffered for its streams would otherwise be in
    // the child's copy too, and written twice if anything there flushes it
    // (a sanitizer's exit does).
    std::fflush(nullptr);
    const pid_t nChild = fork();
    if (nChild < 0) {
        close(aPipe[0]);
        close(aPipe[1]);
        return false;
    }
    if (nChild == 0) {
        // Only the work and then _exit: nothing of the parent's state is
        // cleaned up twice.
        close(aPipe[0]);
        const bool bDone = job.m_pfnWork(strPath, nArg, aPipe[1]);
        _exit(bDone ? 0 : 1);
    }
    close(aPipe[1]);
    char ab[4096];
    for (;;) {
        const ssize_t n = read(aPipe[0], ab, sizeof ab);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        strOut.append(ab, size_t(n));
    }
    close(aPipe[0]);
    int nStatus = 0;
    while (waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

} // namespace disc
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "Isolated.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool RunIsolated(const std::function<void(int nFd)> &work, std::string &strOut)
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
        work(aPipe[1]);
        _exit(0);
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

bool RunIsolatedNumbers(const std::function<bool(int nFd)> &work, std::vector<int64_t> &vOut)
{
    vOut.clear();
    // One number more, after all of them, says that the work ended well.
    const int64_t llEnd = INT64_MIN;
    std::string strOut;
    const bool bRan = RunIsolated(
        [&](int nFd) {
            if (work(nFd))
                WriteAll(nFd, &llEnd, sizeof llEnd);
        },
        strOut);
    const size_t nCount = strOut.size() / sizeof(int64_t);
    if (!bRan || nCount == 0 || strOut.size() % sizeof(int64_t) != 0)
        return false;
    vOut.resize(nCount);
    std::memcpy(vOut.data(), strOut.data(), strOut.size());
    if (vOut.back() != llEnd) {
        vOut.clear();
        return false;
    }
    vOut.pop_back();
    return true;
}

} // namespace disc
} // namespace pellicor

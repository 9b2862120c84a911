// SPDX-License-Identifier: Zlib
#include "ProcessCounts.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the snapshot header needs its types.
#include <tlhelp32.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace pellicor {
namespace test {

#if defined(_WIN32)

int CountThreads()
{
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD nPid = GetCurrentProcessId();
    THREADENTRY32 entry;
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    int nCount = 0;
    for (BOOL bMore = Thread32First(hSnap, &entry); bMore; bMore = Thread32Next(hSnap, &entry))
        if (entry.th32OwnerProcessID == nPid)
            ++nCount;
    CloseHandle(hSnap);
    // The calling thread itself should be listed, so zero means the walk failed.
    return nCount > 0 ? nCount : -1;
}

int CountOpenHandles()
{
    DWORD nHandles = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &nHandles) || nHandles == 0)
        return -1;
    return static_cast<int>(nHandles);
}

#else

static int CountEntries(const char *pszDir)
{
    std::error_code ec;
    int nCount = 0;
    // The error_code overloads report failure through ec instead of throwing; a missing directory
    // gives -1, not 0.
    for (std::filesystem::directory_iterator it(pszDir, ec), end; !ec && it != end; it.increment(ec))
        ++nCount;
    return ec ? -1 : nCount;
}

int CountThreads()
{
    return CountEntries("/proc/self/task");
}
int CountOpenHandles()
{
    // The listing includes the descriptor the iterator itself holds open: with three others open
    // it gives 4. Before-and-after comparisons cancel this out.
    return CountEntries("/proc/self/fd");
}

#endif

} // namespace test
} // namespace pellicor

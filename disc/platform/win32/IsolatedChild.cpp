// SPDX-License-Identifier: Zlib
#include "IsolatedChild.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "Isolated.h"

namespace pellicor {
namespace disc {

const wchar_t ISOLATED_CHILD_ARGUMENT[] = L"--isolated-disc-job";

namespace {

// The request: this head, then the job's name and the path, in UTF-8.
struct RequestHead {
    uint32_t nName;
    uint32_t nPath;
    int32_t nArg;
};

bool ReadAllFrom(HANDLE h, void *p, DWORD nLen)
{
    char *pc = static_cast<char *>(p);
    while (nLen > 0) {
        DWORD n = 0;
        if (!ReadFile(h, pc, nLen, &n, nullptr) || n == 0)
            return false;
        pc += n;
        nLen -= n;
    }
    return true;
}

bool WriteAllTo(HANDLE h, const void *p, DWORD nLen)
{
    const char *pc = static_cast<const char *>(p);
    while (nLen > 0) {
        DWORD n = 0;
        if (!WriteFile(h, pc, nLen, &n, nullptr) || n == 0)
            return false;
        pc += n;
        nLen -= n;
    }
    return true;
}

// The exit status of a child the disc library made fault.
const UINT kFaulted = 3;

// The longest path Windows takes, and a name far longer than any job's.
const uint32_t kMaxRequest = 32768 * 4;

struct HandleCloser {
    HANDLE &h;
    ~HandleCloser()
    {
        if (h)
            CloseHandle(h);
    }
};

} // namespace

bool WriteAll(int nFd, const void *p, size_t nLen)
{
    const char *pc = static_cast<const char *>(p);
    while (nLen > 0) {
        const int n = _write(nFd, pc, unsigned(nLen > 0x40000000 ? 0x40000000 : nLen));
        if (n <= 0)
            return false;
        pc += n;
        nLen -= size_t(n);
    }
    return true;
}

// A fault in the disc library ends the child at once: no error report, no
// debugger started, no dialog waiting for someone to close it.
static LONG WINAPI EndOnFault(EXCEPTION_POINTERS *)
{
    TerminateProcess(GetCurrentProcess(), kFaulted);
    return EXCEPTION_EXECUTE_HANDLER;
}

int ServeIsolatedJob()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(&EndOnFault);
    const HANDLE hIn = GetStdHandle(STD_INPUT_HANDLE);
    RequestHead head;
    if (!ReadAllFrom(hIn, &head, sizeof head) || head.nName > kMaxRequest || head.nPath > kMaxRequest)
        return 2;
    std::string strName(head.nName, '\0'), strPath(head.nPath, '\0');
    if ((head.nName && !ReadAllFrom(hIn, &strName[0], head.nName)) ||
        (head.nPath && !ReadAllFrom(hIn, &strPath[0], head.nPath)))
        return 2;
    const IsolatedJob *pJob = IsolatedJob::Find(strName);
    if (!pJob)
        return 2;
    const int nFd = _fileno(stdout);
    _setmode(nFd, _O_BINARY);
    return pJob->m_pfnWork(strPath, head.nArg, nFd) ? 0 : 1;
}

bool RunIsolated(const IsolatedJob &job, const std::string &strPath, int nArg, std::string &strOut)
{
    strOut.clear();
    std::wstring strExe(32768, L'\0');
    const DWORD nExe = GetModuleFileNameW(nullptr, &strExe[0], DWORD(strExe.size()));
    if (nExe == 0 || nExe >= strExe.size())
        return false;
    strExe.resize(nExe);
    std::wstring strCommand = L"\"" + strExe + L"\" " + ISOLATED_CHILD_ARGUMENT;

    // The child's ends of both pipes are inherited; every handle made here
    // is closed when this function returns.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE hInRead = nullptr, hInWrite = nullptr, hOutRead = nullptr, hOutWrite = nullptr, hErr = nullptr;
    HandleCloser c1{hInRead}, c2{hInWrite}, c3{hOutRead}, c4{hOutWrite}, c5{hErr};
    if (!CreatePipe(&hInRead, &hInWrite, &sa, 0) || !CreatePipe(&hOutRead, &hOutWrite, &sa, 0))
        return false;
    SetHandleInformation(hInWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    // The child's error stream goes nowhere: the disc library's log is
    // discarded anyway, and a child that dies is told of by this process,
    // in its own words, as on POSIX, where a killed child says nothing.
    hErr = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    if (hErr == INVALID_HANDLE_VALUE)
        hErr = nullptr;

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = hInRead;
    si.hStdOutput = hOutWrite;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(strExe.c_str(), &strCommand[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(hInRead);
    hInRead = nullptr;
    CloseHandle(hOutWrite);
    hOutWrite = nullptr;

    const RequestHead head = {uint32_t(std::strlen(job.m_pszName)), uint32_t(strPath.size()), int32_t(nArg)};
    // A child that could not take the request ends at once, and tells so.
    if (WriteAllTo(hInWrite, &head, sizeof head) && WriteAllTo(hInWrite, job.m_pszName, head.nName))
        WriteAllTo(hInWrite, strPath.data(), head.nPath);
    CloseHandle(hInWrite);
    hInWrite = nullptr;

    char ab[4096];
    DWORD n = 0;
    while (ReadFile(hOutRead, ab, sizeof ab, &n, nullptr) && n > 0)
        strOut.append(ab, n);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD nStatus = 1;
    GetExitCodeProcess(pi.hProcess, &nStatus);
    CloseHandle(pi.hProcess);
    return nStatus == 0;
}

} // namespace disc
} // namespace pellicor

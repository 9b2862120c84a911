/* SPDX-License-Identifier: Zlib */
// The reason for a Windows error number as it sits inside a sentence, for
// the command and the disc component alike. Header-only and tied to nothing
// but the OS.
#ifndef PELLICOR_OS_WIN32_SYSTEMERRORTEXT_H
#define PELLICOR_OS_WIN32_SYSTEMERRORTEXT_H

#include <string>
#include <windows.h>

namespace pellicor {
namespace os {

// The errors met most, in the words the POSIX builds use, so that messages
// read the same on both; NULL where the system's message serves.
inline const char *CommonErrorText(DWORD nError)
{
    switch (nError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no such file or directory";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no space left on device";
    case ERROR_DIRECTORY: return "not a directory";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "file exists";
    case ERROR_FILENAME_EXCED_RANGE: return "file name too long";
    default: return nullptr;
    }
}

// CommonErrorText, or the system's message in UTF-8: starting in lower
// case, without its full stop and line break.
inline std::string SystemErrorText(DWORD nError)
{
    if (const char *pszText = CommonErrorText(nError))
        return pszText;
    wchar_t *pszMessage = nullptr;
    const DWORD nLen =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, nError, 0, reinterpret_cast<wchar_t *>(&pszMessage), 0, nullptr);
    if (nLen == 0)
        return "error " + std::to_string(nError);
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszMessage, int(nLen), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(nBytes > 0 ? nBytes : 0), '\0');
    if (nBytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, pszMessage, int(nLen), &s[0], nBytes, nullptr, nullptr);
    LocalFree(pszMessage);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    // "I/O error" keeps its capitals; ordinary sentences start lower case.
    if (s.size() > 1 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'a' && s[1] <= 'z')
        s[0] = char(s[0] - 'A' + 'a');
    return s;
}

} // namespace os
} // namespace pellicor

#endif

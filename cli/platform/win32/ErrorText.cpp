// SPDX-License-Identifier: Zlib
#include "platform/ErrorText.h"

#include <windows.h>

#include "PathText.h"
#include "Wide.h"

namespace pellicor {
namespace cli {

// The errors the command meets most, in the words its POSIX build uses.
static const char *CommonText(DWORD nError)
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

std::string ErrorText(int nError)
{
    if (const char *pszText = CommonText(DWORD(nError)))
        return pszText;
    wchar_t *pszMessage = nullptr;
    const DWORD nLen =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(nError), 0, reinterpret_cast<wchar_t *>(&pszMessage), 0, nullptr);
    if (nLen == 0)
        return "error " + std::to_string(nError);
    std::string s = Utf8FromWide(pszMessage, nLen);
    LocalFree(pszMessage);
    // The system's sentences end in a full stop and a line break.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return InSentence(s);
}

} // namespace cli
} // namespace pellicor

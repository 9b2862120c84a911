// SPDX-License-Identifier: Zlib
#include "Wide.h"

#include <windows.h>

namespace pellicor {
namespace disc {

// The same conversions the disc library makes for the names it opens, so
// that a path reaches both by the same bytes.
std::wstring WideFromUtf8(const std::string &strText)
{
    if (strText.empty())
        return std::wstring();
    const int nLen = MultiByteToWideChar(CP_UTF8, 0, strText.data(), int(strText.size()), nullptr, 0);
    std::wstring s(size_t(nLen > 0 ? nLen : 0), L'\0');
    if (nLen > 0)
        MultiByteToWideChar(CP_UTF8, 0, strText.data(), int(strText.size()), &s[0], nLen);
    return s;
}

std::string Utf8FromWide(const std::wstring &strText)
{
    if (strText.empty())
        return std::string();
    const int nLen = WideCharToMultiByte(CP_UTF8, 0, strText.data(), int(strText.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(nLen > 0 ? nLen : 0), '\0');
    if (nLen > 0)
        WideCharToMultiByte(CP_UTF8, 0, strText.data(), int(strText.size()), &s[0], nLen, nullptr, nullptr);
    return s;
}

} // namespace disc
} // namespace pellicor

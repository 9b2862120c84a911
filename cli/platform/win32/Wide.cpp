// SPDX-License-Identifier: Zlib
#include "Wide.h"

#include <windows.h>

#include "PathText.h"

namespace pellicor {
namespace cli {

// CreateDirectoryW stops 12 short of MAX_PATH, to leave room for a name of
// 8.3 inside.
static const size_t kShortPathLimit = MAX_PATH - 12;

std::wstring WidePath(const std::string &strPath)
{
    const std::wstring strWide = Utf8ToUtf16(strPath);
    // A path under 248 units goes out unchanged, so a relative one stays relative.
    if (strWide.size() < kShortPathLimit)
        return strWide;
    // Without a buffer the call returns the size with the terminator, with one the length without
    // it; a second result of nNeed or more therefore means the path did not fit.
    const DWORD nNeed = GetFullPathNameW(strWide.c_str(), 0, nullptr, nullptr);
    if (nNeed == 0)
        return strWide;
    std::wstring strFull(nNeed, L'\0');
    const DWORD nLen = GetFullPathNameW(strWide.c_str(), nNeed, &strFull[0], nullptr);
    if (nLen == 0 || nLen >= nNeed)
        return strWide;
    strFull.resize(nLen);
    // Already prefixed, or a device path: a second prefix would spoil it.
    if (strFull.compare(0, 4, L"\\\\?\\") == 0 || strFull.compare(0, 4, L"\\\\.\\") == 0)
        return strFull;
    // \\server\share becomes \\?\UNC\server\share.
    if (strFull.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + strFull.substr(2);
    // The prefix turns off the system's own handling of "..", relative parts and forward slashes,
    // so it may only precede a full path.
    return L"\\\\?\\" + strFull;
}

std::string Utf8FromWide(const wchar_t *pszText, size_t nLen)
{
    std::string out;
    for (size_t i = 0; i < nLen; ++i) {
        uint32_t c = uint16_t(pszText[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nLen && uint16_t(pszText[i + 1]) >= 0xDC00 &&
            uint16_t(pszText[i + 1]) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the low half is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(pszText[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace cli
} // namespace pellicor

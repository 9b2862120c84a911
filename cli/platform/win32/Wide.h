/* SPDX-License-Identifier: Zlib */
// Text between the command, which holds it in UTF-8, and the Win32 calls,
// which take UTF-16.
#ifndef PELLICOR_CLI_PLATFORM_WIN32_WIDE_H
#define PELLICOR_CLI_PLATFORM_WIN32_WIDE_H

#include <cstddef>
#include <string>

namespace pellicor {
namespace cli {

// The path as the Win32 calls take it: UTF-16, and a long one made whole
// and given the \\?\ prefix, so that no call stops at MAX_PATH.
std::wstring WidePath(const std::string &strPath);
// UTF-8 of nLen UTF-16 units. A surrogate without its partner (a name
// Windows allows) keeps its value in the three bytes UTF-8 would give it,
// which Utf8ToUtf16 turns back into that unit: such a file is opened by
// its own name, and shown with those bytes escaped.
std::string Utf8FromWide(const wchar_t *pszText, size_t nLen);

} // namespace cli
} // namespace pellicor

#endif

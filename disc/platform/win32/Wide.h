/* SPDX-License-Identifier: Zlib */
// Text between the disc component, which holds paths in UTF-8 as the disc
// library does, and the Win32 calls, which take UTF-16.
#ifndef PELLICOR_DISC_PLATFORM_WIN32_WIDE_H
#define PELLICOR_DISC_PLATFORM_WIN32_WIDE_H

#include <string>

namespace pellicor {
namespace disc {

std::wstring WideFromUtf8(const std::string &strText);
std::string Utf8FromWide(const std::wstring &strText);

} // namespace disc
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "platform/PathSyntax.h"

namespace pellicor {
namespace cli {

// Judges a path by its characters alone, without asking the file system.
bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

size_t DriveLength(const std::string &strPath)
{
    // "C:x" gives 2; "1:" and "C" give 0.
    const char c = strPath.size() >= 2 && strPath[1] == ':' ? strPath[0] : '\0';
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 2 : 0;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "platform/PathSyntax.h"

namespace pellicor {
namespace cli {

bool IsPathSeparator(char c)
{
    return c == '/';
}

size_t DriveLength(const std::string &)
{
    return 0;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "ErrorText.h"

#include <cctype>
#include <cstring>

namespace pellicor {
namespace disc {

std::string ErrorText(int nError)
{
    std::string s = std::strerror(nError);
    // "I/O error" keeps its capitals; ordinary sentences start lower case.
    if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
        std::islower(static_cast<unsigned char>(s[1])))
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

} // namespace disc
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "Json.h"

#include <cstdio>

namespace pellicor {
namespace cli {

// Builds JSON tokens as strings, with no state between calls. The text loop reads unsigned bytes,
// so those of a UTF-8 sequence stay above 0x7F and are copied as they are.
std::string JsonString(const std::string &strText)
{
    std::string out = "\"";
    for (unsigned char c : strText) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(int64_t llValue)
{
    return std::to_string(static_cast<long long>(llValue));
}

std::string JsonSeconds(double dSeconds)
{
    char buf[40];
    // A negative or NaN time fails the comparison and is written as 0.000.
    std::snprintf(buf, sizeof buf, "%.3f", dSeconds > 0 ? dSeconds : 0.0);
    return buf;
}

} // namespace cli
} // namespace pellicor

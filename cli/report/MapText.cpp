// SPDX-License-Identifier: Zlib
#include "MapText.h"

#include "Units.h"

#include <cstdio>

namespace pellicor {
namespace cli {

std::string EscapeHtml(const std::string &strText)
{
    std::string out;
    out.reserve(strText.size());
    for (char c : strText) {
        switch (c) {
        // Each source character is looked at once and the output is never rescanned, so the & of
        // an inserted reference is not escaped again.
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string LostTime(double dSeconds)
{
    if (dSeconds >= 60)
        return FormatPlayTime(dSeconds);
    char buf[32];
    // Zero and negative values both print as "0.00 s".
    std::snprintf(buf, sizeof buf, "%.2f s", dSeconds > 0 ? dSeconds : 0.0);
    return buf;
}

std::string GroupedNumber(int64_t llValue)
{
    // The sign is kept apart so that only digits count towards the groups.
    const std::string strDigits = std::to_string(static_cast<long long>(llValue < 0 ? -llValue : llValue));
    std::string out = llValue < 0 ? "-" : "";
    for (size_t i = 0; i < strDigits.size(); ++i) {
        // Groups are counted from the right: 1589669 has seven digits, so spaces go in before
        // indexes 1 and 4. Index 0 is excluded, or 123456 would begin with a space.
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            out += "\u2009"; // a thin space: no locale's decimal mark
        out += strDigits[i];
    }
    return out;
}

} // namespace cli
} // namespace pellicor

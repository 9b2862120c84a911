// SPDX-License-Identifier: Zlib
#include "MapText.h"

#include <cmath>
#include <cstdio>

namespace pellicor {
namespace cli {

std::string EscapeHtml(const std::string &strText)
{
    std::string out;
    out.reserve(strText.size());
    for (char c : strText) {
        switch (c) {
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

std::string PlayTime(double dSeconds)
{
    if (!(dSeconds > 0))
        dSeconds = 0;
    const long long llHundredths = std::llround(dSeconds * 100.0);
    const long long llWhole = llHundredths / 100;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%02lld", llWhole / 3600, llWhole / 60 % 60, llWhole % 60,
                  llHundredths % 100);
    return buf;
}

std::string LostTime(double dSeconds)
{
    if (dSeconds >= 60)
        return PlayTime(dSeconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", dSeconds > 0 ? dSeconds : 0.0);
    return buf;
}

std::string GroupedNumber(int64_t llValue)
{
    const std::string strDigits = std::to_string(static_cast<long long>(llValue < 0 ? -llValue : llValue));
    std::string out = llValue < 0 ? "-" : "";
    for (size_t i = 0; i < strDigits.size(); ++i) {
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            out += "\u2009"; // a thin space: no locale's decimal mark
        out += strDigits[i];
    }
    return out;
}

} // namespace cli
} // namespace pellicor

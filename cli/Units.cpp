// SPDX-License-Identifier: Zlib
#include "Units.h"

#include <cmath>
#include <cstdio>

namespace pellicor {
namespace cli {

// Values below 1000, negative ones included, are printed as plain bytes.
std::string FormatBytes(int64_t llBytes)
{
    static const char *const kUnits[] = {"kB", "MB", "GB", "TB", "PB"};
    char buf[32];
    if (llBytes < 1000) {
        std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(llBytes));
        return buf;
    }
    double d = double(llBytes) / 1000.0;
    int nUnit = 0;
    // The limit is 999.5 because "%.0f" would round such a value up to 1000: 999500 bytes becomes
    // "1.00 MB", not "1000 kB". PB is the last unit, so larger values just grow.
    while (d >= 999.5 && nUnit < 4) {
        d /= 1000.0;
        ++nUnit;
    }
    std::snprintf(buf, sizeof buf, d < 9.995 ? "%.2f %s" : d < 99.95 ? "%.1f %s" : "%.0f %s", d, kUnits[nUnit]);
    return buf;
}

std::string FormatDuration(double dSeconds)
{
    if (dSeconds < 0)
        dSeconds = 0;
    // Rounds before choosing the form, so 3599.5 seconds shows as "1:00:00".
    long long n = static_cast<long long>(dSeconds + 0.5);
    char buf[32];
    if (n >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", n / 3600, n / 60 % 60, n % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", n / 60, n % 60);
    return buf;
}

std::string FormatPlayTime(double dSeconds)
{
    // Written as a negated test so that NaN becomes 0 too.
    if (!(dSeconds > 0))
        dSeconds = 0;
    // Rounding once, before splitting, lets the carry through: 59.996 gives "0:01:00.00".
    const long long llHundredths = std::llround(dSeconds * 100.0);
    const long long llWhole = llHundredths / 100;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%02lld", llWhole / 3600, llWhole / 60 % 60, llWhole % 60,
                  llHundredths % 100);
    return buf;
}

} // namespace cli
} // namespace pellicor

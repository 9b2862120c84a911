/* SPDX-License-Identifier: Zlib */
// Sizes, rates and durations as the command shows them to people.
#ifndef PELLICOR_CLI_UNITS_H
#define PELLICOR_CLI_UNITS_H

#include <cstdint>
#include <string>

namespace pellicor {
namespace cli {

// Decimal units, three significant figures: "812 B", "40.9 kB", "1.29 MB".
std::string FormatBytes(int64_t llBytes);
// "h:mm:ss" from an hour on, else "m:ss".
std::string FormatDuration(double dSeconds);
// A place in playback time, "h:mm:ss.ff" (ff the hundredths), as the
// reports and the damage map tell it; what is not a positive time is 0.
std::string FormatPlayTime(double dSeconds);

} // namespace cli
} // namespace pellicor

#endif

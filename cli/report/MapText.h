/* SPDX-License-Identifier: Zlib */
// The pieces of text the damage map is made of: names made safe for HTML,
// and lost time and numbers as people read them (places in playback time
// are Units.h's FormatPlayTime, as in the text report).
#ifndef PELLICOR_CLI_REPORT_MAPTEXT_H
#define PELLICOR_CLI_REPORT_MAPTEXT_H

#include <cstdint>
#include <string>

namespace pellicor {
namespace cli {

// The text with & < > " ' as character references: safe between tags and
// inside attribute values in either kind of quotes.
std::string EscapeHtml(const std::string &strText);
// "0.40 s"; from a minute on, as a play time.
std::string LostTime(double dSeconds);
// A whole number with thin groups of three ("1 589 669"), for reading.
std::string GroupedNumber(int64_t llValue);

} // namespace cli
} // namespace pellicor

#endif

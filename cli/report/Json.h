/* SPDX-License-Identifier: Zlib */
// The little JSON the reports need: strings, integers and seconds.
#ifndef PELLICOR_CLI_JSON_H
#define PELLICOR_CLI_JSON_H

#include <cstdint>
#include <string>

namespace pellicor {
namespace cli {

// A JSON string literal, quotes included. The text must be UTF-8; control
// characters are \u00XX escapes.
std::string JsonString(const std::string &strText);
std::string JsonNumber(int64_t llValue);
// Seconds to the millisecond: "12.345".
std::string JsonSeconds(double dSeconds);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The little JSON the scan report needs: strings and integers.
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

} // namespace cli
} // namespace pellicor

#endif

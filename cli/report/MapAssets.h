/* SPDX-License-Identifier: Zlib */
// The damage map's style sheet and script, written into every page: the
// page must open anywhere, offline, from the one file.
#ifndef PELLICOR_CLI_REPORT_MAPASSETS_H
#define PELLICOR_CLI_REPORT_MAPASSETS_H

namespace pellicor {
namespace cli {

extern const char kMapStyle[];
extern const char kMapScript[];
// Added to a page only when it has navigation findings.
extern const char kNavigationStyle[];
extern const char kDecodedStyle[];

} // namespace cli
} // namespace pellicor

#endif

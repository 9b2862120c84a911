/* SPDX-License-Identifier: Zlib */
// How the OS spells paths: which characters separate their parts, and the
// root that is no part (a drive, "C:", on Windows).
#ifndef PELLICOR_CLI_PLATFORM_PATHSYNTAX_H
#define PELLICOR_CLI_PLATFORM_PATHSYNTAX_H

#include <cstddef>
#include <string>

namespace pellicor {
namespace cli {

bool IsPathSeparator(char c);
// The length of the drive that begins strPath: 0 on POSIX and for paths
// without one.
size_t DriveLength(const std::string &strPath);

} // namespace cli
} // namespace pellicor

#endif

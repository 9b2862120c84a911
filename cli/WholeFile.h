/* SPDX-License-Identifier: Zlib */
// Small files the command reads or writes whole (a mapfile, the damage map
// page), through the platform's files so that any name the OS takes works.
#ifndef PELLICOR_CLI_WHOLEFILE_H
#define PELLICOR_CLI_WHOLEFILE_H

#include <string>

namespace pellicor {
namespace cli {

// strPath's bytes into strText: 0, or the error number.
int ReadWholeFile(const std::string &strPath, std::string &strText);

// strText as the file strPath, put in place only once it is whole (an old
// file of that name is replaced then): 0, or the error number.
int ReplaceWholeFile(const std::string &strPath, const std::string &strText);

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The OS's reason for an error number, as it sits inside a sentence.
#ifndef PELLICOR_CLI_PLATFORM_ERRORTEXT_H
#define PELLICOR_CLI_PLATFORM_ERRORTEXT_H

#include <string>

namespace pellicor {
namespace cli {

// strerror on POSIX; on Windows the system's message, with the words POSIX
// uses for the errors both know ("no such file or directory", "permission
// denied", "no space left on device"), so that messages read the same.
// Starts in lower case, ends without a full stop.
std::string ErrorText(int nError);

} // namespace cli
} // namespace pellicor

#endif

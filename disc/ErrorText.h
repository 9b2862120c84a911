/* SPDX-License-Identifier: Zlib */
// An OS error as it sits inside one of the command's sentences.
#ifndef PELLICOR_DISC_ERRORTEXT_H
#define PELLICOR_DISC_ERRORTEXT_H

#include <string>

namespace pellicor {
namespace disc {

// The OS's reason for an error number (platform/PathKind.h), starting in
// lower case.
std::string ErrorText(int nError);

} // namespace disc
} // namespace pellicor

#endif

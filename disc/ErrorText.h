/* SPDX-License-Identifier: Zlib */
// An OS error as it sits inside one of the command's sentences.
#ifndef PELLICOR_DISC_ERRORTEXT_H
#define PELLICOR_DISC_ERRORTEXT_H

#include <string>

namespace pellicor {
namespace disc {

// strerror(nErrno) starting in lower case.
std::string ErrorText(int nErrno);

} // namespace disc
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "ErrorText.h"

#include "SystemErrorText.h"

namespace pellicor {
namespace disc {

std::string ErrorText(int nError)
{
    return os::SystemErrorText(DWORD(nError));
}

} // namespace disc
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "platform/ErrorText.h"

#include "SystemErrorText.h"

namespace pellicor {
namespace cli {

std::string ErrorText(int nError)
{
    return os::SystemErrorText(DWORD(nError));
}

} // namespace cli
} // namespace pellicor

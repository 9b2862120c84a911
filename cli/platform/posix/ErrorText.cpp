// SPDX-License-Identifier: Zlib
#include "platform/ErrorText.h"

#include <cstring>

#include "PathText.h"

namespace pellicor {
namespace cli {

std::string ErrorText(int nError)
{
    return InSentence(std::strerror(nError));
}

} // namespace cli
} // namespace pellicor

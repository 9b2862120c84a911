// SPDX-License-Identifier: Zlib
#include "platform/Descriptor.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace pellicor {
namespace cli {

// The C run-time's descriptors: 0 to 2, and those a caller handed down
// through the run-time's own inheritance.
bool IsWritableDescriptor(int nFd)
{
    if (nFd < 0)
        return false;
    const intptr_t h = _get_osfhandle(nFd);
    return h != intptr_t(INVALID_HANDLE_VALUE) && h != -2;
}

size_t WriteSome(int nFd, const char *p, size_t nLen)
{
    const int n = _write(nFd, p, unsigned(nLen > 0x40000000 ? 0x40000000 : nLen));
    return n > 0 ? size_t(n) : 0;
}

bool IsReaderGone(int, int nErr)
{
    // The run-time turns a write into a pipe with no reader into EPIPE.
    return nErr == EPIPE;
}

} // namespace cli
} // namespace pellicor

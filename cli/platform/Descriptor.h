/* SPDX-License-Identifier: Zlib */
// A file descriptor the command was handed by number (--progress=FD): a
// pipe or file its caller opened for it.
#ifndef PELLICOR_CLI_PLATFORM_DESCRIPTOR_H
#define PELLICOR_CLI_PLATFORM_DESCRIPTOR_H

#include <cstddef>

namespace pellicor {
namespace cli {

// True when nFd is open for writing.
bool IsWritableDescriptor(int nFd);
// Writes some of the nLen bytes at p to nFd (a write interrupted by a
// signal is tried again): the count written, or 0 when the descriptor
// takes nothing more (a reader gone away, an error).
size_t WriteSome(int nFd, const char *p, size_t nLen);
// True when a write to nFd failed with nErr because its reader has gone
// (pellicor scan | head), or nFd is a pipe whose reader has closed it: a
// failed write whose errno is lost since is told as well.
bool IsReaderGone(int nFd, int nErr);

} // namespace cli
} // namespace pellicor

#endif

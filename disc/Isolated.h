// SPDX-License-Identifier: Zlib
// Runs what the disc library does with untrusted bytes in a child process:
// its parsing of a damaged file system or IFO can read past its buffers and
// die (the image fuzzer finds such images in seconds), and the command must
// not. An image that kills the child is one this command cannot read.
#ifndef PELLICOR_DISC_ISOLATED_H
#define PELLICOR_DISC_ISOLATED_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

// Runs work in a child process and returns true with what it wrote to its
// descriptor in strOut; false when the child could not be made, or died,
// or did not end normally.
bool RunIsolated(const std::function<void(int nFd)> &work, std::string &strOut);

// Writes the nLen bytes at p to nFd: false when it could not.
bool WriteAll(int nFd, const void *p, size_t nLen);

// RunIsolated for work that answers numbers: work writes them to its
// descriptor with WriteAll and returns true once all are written; they come
// back in vOut. False, with vOut empty, when the child failed or work
// returned false.
bool RunIsolatedNumbers(const std::function<bool(int nFd)> &work, std::vector<int64_t> &vOut);

} // namespace disc
} // namespace pellicor

#endif

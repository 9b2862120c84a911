/* SPDX-License-Identifier: Zlib */
// A positional read of a file descriptor that goes on until it has what it
// asked for, the file ends or a read fails: what every source of the
// command hands the engine as its read operation.
#ifndef PELLICOR_DISC_READFULLY_H
#define PELLICOR_DISC_READFULLY_H

#include <cstdint>

namespace pellicor {
namespace disc {

// The bytes read; *pnError is 0 at the end of the file and the error
// number when a read failed.
uint32_t ReadFullyAt(int nFd, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// A file, an image or a drive opened for reading only, and read at offsets:
// nothing written through it can reach the disc. Readers on several threads
// share one, as the read's offset goes with each read.
#ifndef PELLICOR_DISC_PLATFORM_READONLYFILE_H
#define PELLICOR_DISC_PLATFORM_READONLYFILE_H

#include <cstdint>
#include <string>

#include "PathKind.h"

namespace pellicor {
namespace disc {

class ReadOnlyFile {
public:
    ReadOnlyFile() {}
    ~ReadOnlyFile() { Close(); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // 0, or the error number.
    int Open(const std::string &strPath);
    void Close();
    // What the open file is.
    PathKind Kind() const;
    // The bytes it holds; -1 when the system does not tell.
    int64_t Size() const;
    // Reads nLen bytes at llOffset, or up to the end: the bytes read, with
    // *pnError 0 or the error number of a failed read.
    uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const;

private:
    intptr_t m_nHandle = -1; // a descriptor on POSIX, a HANDLE on Windows
    bool m_bDevice = false;  // Windows: opened as a drive, whose handle tells no kind
};

} // namespace disc
} // namespace pellicor

#endif

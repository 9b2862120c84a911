/* SPDX-License-Identifier: Zlib */
// A file open for reading at any offset, the source of a repair. Others may
// go on reading, writing, renaming or deleting it meanwhile, as they may
// with any file the command only reads.
#ifndef PELLICOR_CLI_PLATFORM_INPUTFILE_H
#define PELLICOR_CLI_PLATFORM_INPUTFILE_H

#include <cstdint>
#include <string>

#include "FileSystem.h"

namespace pellicor {
namespace cli {

class InputFile {
public:
    InputFile() : m_nHandle(-1) {}
    ~InputFile() { Close(); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // 0, or the error number. A folder opens too, so that the caller can
    // tell it apart by Examine.
    int Open(const std::string &strPath);
    // What the open file is: 0, or the error number.
    int Examine(PathInfo &info) const;
    // Up to nLen bytes at llOffset; fewer only at the end of the file, or
    // on an error, whose number goes to *pnError (0 at the end).
    uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const;
    // The offset of the file's end, for files whose status holds no
    // length (devices); negative when it cannot be told.
    int64_t End() const;
    void Close();

private:
    friend class OutputFile; // copies from the handle
    intptr_t m_nHandle;      // the descriptor, or the HANDLE; -1 when closed
};

} // namespace cli
} // namespace pellicor

#endif

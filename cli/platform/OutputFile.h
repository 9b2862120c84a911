/* SPDX-License-Identifier: Zlib */
// A new file written from its first byte on: the temporary target of a
// repair, in its private folder.
#ifndef PELLICOR_CLI_PLATFORM_OUTPUTFILE_H
#define PELLICOR_CLI_PLATFORM_OUTPUTFILE_H

#include <cstdint>
#include <string>

#include "InputFile.h"

namespace pellicor {
namespace cli {

class OutputFile {
public:
    OutputFile() : m_nHandle(-1), m_nCopyWay(-1), m_bReserved(false) {}
    ~OutputFile() { Close(); }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates strPath, which must not exist: 0, or the error number.
    int Create(const std::string &strPath);
    // Writes nLen bytes; fewer only on an error, whose number goes to
    // *pnError.
    uint32_t Write(const void *pBuf, uint32_t nLen, int *pnError);
    // Writes, as Write would, the nLen bytes of source at llOffset, shared
    // with the source by the file system. Fewer with *pnError 0 when the two
    // files cannot share (another file system, or one that would copy the
    // bytes instead, which is slower than writing them from memory); fewer
    // with an error number when the write failed.
    uint32_t CopyFrom(const InputFile &source, int64_t llOffset, uint32_t nLen, int *pnError);
    // Sets room aside for about llBytes to come, unless the file system
    // will share them with pShareWith's extents: it then maps the blocks
    // once, rather than as each write arrives, which takes a third off the
    // writes on ext4. Close gives back what was not written. Best effort:
    // where no room can be set aside, the writes go on as before.
    void Reserve(int64_t llBytes, const InputFile *pShareWith);
    // Asks the file system to put what was written on the disk before it
    // returns: 0, or the error number.
    int Sync();
    // 0, or the error number: the end of the file may be lost.
    int Close();

private:
    intptr_t m_nHandle; // the descriptor, or the HANDLE; -1 when closed
    int m_nCopyWay;     // whether CopyFrom shares: -1 not yet known, 0 no, 1 yes
    bool m_bReserved;   // room was set aside past what is written
};

} // namespace cli
} // namespace pellicor

#endif

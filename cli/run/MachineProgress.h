/* SPDX-License-Identifier: Zlib */
// Progress for programs (--progress=FD): blocks of key=value lines, each
// ending in progress=continue, the last in progress=end, written to a
// descriptor the caller opened.
#ifndef PELLICOR_CLI_MACHINEPROGRESS_H
#define PELLICOR_CLI_MACHINEPROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace pellicor {
namespace cli {

class MachineProgress {
public:
    // nFd < 0: writes nothing.
    explicit MachineProgress(int nFd);

    // The figures now: strFile is the file going on, llDone of llTotal
    // source bytes are behind, nEnded of nFiles files have ended.
    void Record(const std::string &strFile, int64_t llDone, int64_t llTotal, size_t nEnded, size_t nFiles);
    // Record, and a block at most every half second.
    void Update(const std::string &strFile, int64_t llDone, int64_t llTotal, size_t nEnded, size_t nFiles);
    // The last block, once, with the figures last recorded; nStatus is the
    // command's exit status.
    void End(int nStatus);

private:
    std::string Block() const;
    void Write(const std::string &strBlock);

    std::string m_strFile;
    int64_t m_llDone = 0;
    int64_t m_llTotal = 0;
    size_t m_nEnded = 0;
    size_t m_nFiles = 0;

    int m_nFd;
    bool m_bEnded = false;
    std::chrono::steady_clock::time_point m_tStart;
    std::chrono::steady_clock::time_point m_tLast;
    bool m_bWritten = false;
};

} // namespace cli
} // namespace pellicor

#endif

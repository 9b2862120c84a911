// SPDX-License-Identifier: Zlib
#include "MachineProgress.h"

#include <cstdio>

#include "PathText.h"
#include "platform/Descriptor.h"

namespace pellicor {
namespace cli {

// As often as a program wants to redraw, no more.
static const std::chrono::milliseconds kPeriod(500);

MachineProgress::MachineProgress(int nFd) : m_nFd(nFd), m_tStart(std::chrono::steady_clock::now()), m_tLast(m_tStart) {}

std::string MachineProgress::Block() const
{
    const int64_t llDone = m_llDone, llTotal = m_llTotal;
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count();
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "files_done=%llu\nfiles_total=%llu\nbytes_done=%lld\nbytes_total=%lld\npercent=%.1f\n"
                  "elapsed_seconds=%.3f\nspeed_bytes_per_second=%.0f\n",
                  static_cast<unsigned long long>(m_nEnded), static_cast<unsigned long long>(m_nFiles),
                  static_cast<long long>(llDone), static_cast<long long>(llTotal),
                  llTotal > 0 ? 100.0 * double(llDone) / double(llTotal) : 0.0, dSeconds,
                  dSeconds > 0 ? double(llDone) / dSeconds : 0.0);
    // The name cannot break the line: its control characters are escaped.
    return "file=" + Printable(m_strFile) + "\n" + buf;
}

void MachineProgress::Write(const std::string &strBlock)
{
    for (size_t nDone = 0; nDone < strBlock.size();) {
        const size_t n = WriteSome(m_nFd, strBlock.data() + nDone, strBlock.size() - nDone);
        if (n == 0) {
            m_nFd = -1; // the reader has gone: the run goes on without it
            return;
        }
        nDone += n;
    }
}

void MachineProgress::Record(const std::string &strFile, int64_t llDone, int64_t llTotal, size_t nEnded, size_t nFiles)
{
    m_strFile = strFile;
    m_llDone = llDone;
    m_llTotal = llTotal;
    m_nEnded = nEnded;
    m_nFiles = nFiles;
}

void MachineProgress::Update(const std::string &strFile, int64_t llDone, int64_t llTotal, size_t nEnded, size_t nFiles)
{
    Record(strFile, llDone, llTotal, nEnded, nFiles);
    if (m_nFd < 0 || m_bEnded)
        return;
    const auto tNow = std::chrono::steady_clock::now();
    if (m_bWritten && tNow - m_tLast < kPeriod)
        return;
    m_bWritten = true;
    m_tLast = tNow;
    Write(Block() + "progress=continue\n");
}

void MachineProgress::End(int nStatus)
{
    if (m_nFd < 0 || m_bEnded)
        return;
    m_bEnded = true;
    // A run over before its first block was due still tells its figures
    // in one, as every longer run does: a reader waits for it.
    if (!m_bWritten && m_nFiles > 0)
        Write(Block() + "progress=continue\n");
    Write(Block() + "status=" + std::to_string(nStatus) + "\nprogress=end\n");
}

} // namespace cli
} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// Several files read as one stream, in the order given: a read at an offset
// is mapped to the file that holds it and goes on into the next one, so a
// pack that straddles a seam reads whole. The files are opened read-only and
// held open for the run, so that none can be swapped under it.
#ifndef PELLICOR_DISC_JOINEDSOURCE_H
#define PELLICOR_DISC_JOINEDSOURCE_H

#include <memory>
#include <vector>

#include "Stream.h"
#include "platform/ReadOnlyFile.h"

namespace pellicor {
namespace disc {

class JoinedSource : public Stream {
public:
    explicit JoinedSource(const std::vector<std::string> &vPaths) : m_vPaths(vPaths) {}
    ~JoinedSource() override;

    bool Open(std::string &strError) override;
    PellicorExtSource Ops() override;
    int64_t Size() const override { return m_vStarts.empty() ? 0 : m_vStarts.back(); }
    void Close() override;

    // Where each file begins in the stream; valid once open.
    const std::vector<int64_t> &Starts() const { return m_vStarts; }

private:
    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    static int64_t MeasureSize(void *pThis);

    std::vector<std::string> m_vPaths;
    std::vector<std::unique_ptr<ReadOnlyFile>> m_vFiles;
    // m_vStarts[i] is where file i begins; one more entry holds the end.
    std::vector<int64_t> m_vStarts;
};

} // namespace disc
} // namespace pellicor

#endif

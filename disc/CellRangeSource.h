/* SPDX-License-Identifier: Zlib */
// A title read as one stream: the byte ranges of its cells, taken in play
// order from the stream of its title set (a folder's files joined, or the
// set read through the disc library). A read that runs past a cell's end
// goes on at the next cell's start, so the title's file is its cells put
// end to end.
#ifndef PELLICOR_DISC_CELLRANGESOURCE_H
#define PELLICOR_DISC_CELLRANGESOURCE_H

#include <memory>
#include <vector>

#include "Stream.h"

namespace pellicor {
namespace disc {

struct ByteSpan {
    int64_t llOffset; // in the title set's stream
    int64_t llLength;
};

class CellRangeSource : public Stream {
public:
    // The set's stream is owned; vSpans are read in order.
    CellRangeSource(std::unique_ptr<Stream> pSet, const std::vector<ByteSpan> &vSpans)
        : m_pSet(std::move(pSet)), m_vSpans(vSpans)
    {
    }
    ~CellRangeSource() override;

    // The spans are cut at the set's end, once it is open.
    bool Open(std::string &strError) override;
    PellicorExtSource Ops() override;
    int64_t Size() const override { return m_vStarts.empty() ? 0 : m_vStarts.back(); }
    void Close() override;

private:
    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    static int64_t MeasureSize(void *pThis);

    std::unique_ptr<Stream> m_pSet;
    std::vector<ByteSpan> m_vSpans;
    PellicorExtSource m_set = {};
    // m_vStarts[i] is where span i begins in this stream; one more entry
    // holds the end.
    std::vector<int64_t> m_vStarts;
};

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// A file object over bytes in memory, for benchmarks that run the engine's
// stages without the file system: reads copy out of the buffer as a read of
// a page-cached file does, writes are counted and dropped.
#ifndef PELLICOR_BENCH_MEMORYFILE_H
#define PELLICOR_BENCH_MEMORYFILE_H

#include <cstdint>
#include <cstring>

#include "file/FileEx.h"

namespace pellicor {
namespace bench {

class MemoryFile : public FileEx {
public:
    MemoryFile(const uint8_t *pData, int64_t llSize) : m_pData(pData), m_llSize(llSize), m_llPos(0), m_llWritten(0) {}

    int Open(const WChar *, const char *) override { return 1; }
    int Close() override { return 0; }
    int Flush() override { return 0; }
    uint32_t Write(const void *, uint32_t nLen) override
    {
        m_llWritten += nLen;
        return nLen;
    }
    uint32_t Read(void *pBuf, uint32_t nLen) override
    {
        int64_t llLeft = m_llPos < m_llSize ? m_llSize - m_llPos : 0;
        uint32_t n = llLeft < int64_t(nLen) ? uint32_t(llLeft) : nLen;
        std::memcpy(pBuf, m_pData + m_llPos, n);
        m_llPos += n;
        return n;
    }
    int64_t GetSize() override { return m_llSize; }
    int Seek(int64_t llOffset, int nOrigin) override
    {
        int64_t llBase = nOrigin == 0 ? 0 : nOrigin == 1 ? m_llPos : m_llSize;
        if (llBase + llOffset < 0)
            return -1;
        m_llPos = llBase + llOffset;
        return 0;
    }
    int64_t Tell() override { return m_llPos; }
    int HasError() override { return 0; }
    int SetStreamBuffer(uint32_t) override { return 1; }

    int64_t GetWritten() const { return m_llWritten; }

private:
    const uint8_t *m_pData;
    int64_t m_llSize;
    int64_t m_llPos;
    int64_t m_llWritten;
};

} // namespace bench
} // namespace pellicor

#endif

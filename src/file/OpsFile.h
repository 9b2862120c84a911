/* SPDX-License-Identifier: Zlib */
// File objects over a tool's own operations (PellicorExt.h): the engine
// reads and writes them as it does any file, and never learns where the
// bytes come from or go to.
#ifndef PELLICOR_FILE_OPSFILE_H
#define PELLICOR_FILE_OPSFILE_H

#include "../api/PellicorTypes.h"
#include "FileEx.h"

namespace pellicor {

// A source: reads at the position this object keeps, through the tool's
// positional read. Writes take nothing.
class OpsSourceFile : public FileEx {
public:
    explicit OpsSourceFile(const PellicorExtSource &ops) : m_ops(ops), m_llPos(0), m_bOpen(false), m_bError(false) {}

    // The path and mode play no part: the tool has opened its source.
    int Open(const WChar *pszPath, const char *pszMode) override;
    int Close() override;
    int Flush() override { return 0; }
    uint32_t Write(const void *, uint32_t) override { return 0; }
    uint32_t Read(void *pBuf, uint32_t nLen) override;
    int64_t GetSize() override;
    int Seek(int64_t llOffset, int nOrigin) override;
    int64_t Tell() override { return m_bOpen ? m_llPos : -1; }
    uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) override;
    int HasError() override { return m_bError ? 1 : 0; }
    int SetStreamBuffer(uint32_t) override { return 0; }
    int IsUnread(int64_t llOffset, uint32_t nLen) override
    {
        return m_ops.pfnIsUnread && m_ops.pfnIsUnread(m_ops.pContext, llOffset, nLen) ? 1 : 0;
    }

private:
    PellicorExtSource m_ops;
    int64_t m_llPos;
    bool m_bOpen;
    bool m_bError;
};

// A target. With a stream buffer, writes are gathered into it and handed
// to the tool's write a whole buffer at a time, as a stream's are: the
// file system takes large aligned writes much faster than the short runs
// of packs that damage leaves.
class OpsTargetFile : public FileEx {
public:
    explicit OpsTargetFile(const PellicorExtTarget &ops)
        : m_ops(ops), m_bOpen(false), m_bError(false), m_pBuffer(nullptr), m_nBufSize(0), m_nFill(0),
          m_bCopyRefused(false)
    {
    }
    ~OpsTargetFile() override;

    int Open(const WChar *pszPath, const char *pszMode) override;
    // The tool's close: 0, or -1 with its error kept.
    int Close() override;
    // Hands what the buffer holds to the tool: 0, or -1 on an error.
    int Flush() override;
    uint32_t Write(const void *pBuf, uint32_t nLen) override;
    uint32_t Read(void *, uint32_t) override { return 0; }
    int64_t GetSize() override { return 0; }
    int Seek(int64_t, int) override { return -1; }
    int64_t Tell() override { return -1; }
    uint32_t ReadAt(void *, uint32_t, int64_t) override { return 0; }
    int HasError() override { return m_bError ? 1 : 0; }
    // Before the first write only; 0 when memory is short (writes then go
    // straight through).
    int SetStreamBuffer(uint32_t nSize) override;
    // Through the tool's copy, after what the buffer holds; 0 when the tool
    // has none or has refused once.
    uint32_t CopyFrom(int64_t llSourceOffset, uint32_t nLen) override;

private:
    // Hands nLen bytes to the tool; the count it took.
    uint32_t WriteOut(const uint8_t *p, uint32_t nLen);

    PellicorExtTarget m_ops;
    bool m_bOpen;
    bool m_bError;
    uint8_t *m_pBuffer;
    uint32_t m_nBufSize;
    uint32_t m_nFill;
    bool m_bCopyRefused;
};

} // namespace pellicor

#endif

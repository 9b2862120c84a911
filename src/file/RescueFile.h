/* SPDX-License-Identifier: Zlib */
// Rescue reading for failing media: a read that fails is retried sector by
// sector; a sector that cannot be read reads as zeros, is recorded, and the
// read goes on past it. Zeros fail the pack rule, so the engine passes the
// sector over as damage and keeps everything readable after it.
#ifndef PELLICOR_FILE_RESCUEFILE_H
#define PELLICOR_FILE_RESCUEFILE_H

#include <vector>

#include "FileEx.h"

namespace pellicor {

enum { RESCUE_SECTOR_SIZE = 2048 };

// A run of unreadable sectors: the byte offset of the first, and how many.
struct SectorRange {
    int64_t llOffset;
    int64_t llCount;
};

// Wraps another file object, which it owns and to which it forwards every
// operation but Read.
class RescueFile : public FileEx {
public:
    explicit RescueFile(FileEx *pInner);
    ~RescueFile() override;

    int Open(const WChar *pszPath, const char *pszMode) override;
    int Close() override;
    int Flush() override;
    uint32_t Write(const void *pBuf, uint32_t nLen) override;
    uint32_t Read(void *pBuf, uint32_t nLen) override;
    uint32_t ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset) override;
    int64_t GetSize() override;
    int Seek(int64_t llOffset, int nOrigin) override;
    int64_t Tell() override;
    int HasError() override;
    int SetStreamBuffer(uint32_t nSize) override;
    int GetErrorNumber() override;
    int IsUnread(int64_t llOffset, uint32_t nLen) override;

    const std::vector<SectorRange> &GetUnreadable() const { return m_vUnreadable; }

    // Each retry of a sector can take seconds on a failing drive: between
    // two of them pfnStop is asked whether to give up (the read then comes
    // back short, as failed), and pfnReached is told how far the retries
    // have come. Either may be NULL.
    typedef bool (*StopFn)(void *pContext);
    typedef void (*ReachedFn)(void *pContext, int64_t llOffset);
    void SetRetryWatch(StopFn pfnStop, ReachedFn pfnReached, void *pContext)
    {
        m_pfnStop = pfnStop;
        m_pfnReached = pfnReached;
        m_pWatchContext = pContext;
    }

private:
    void RecordUnreadable(int64_t llSector);

    FileEx *m_pInner;
    int64_t m_llSize;
    bool m_bError;
    std::vector<SectorRange> m_vUnreadable;
    StopFn m_pfnStop;
    ReachedFn m_pfnReached;
    void *m_pWatchContext;
};

} // namespace pellicor

#endif

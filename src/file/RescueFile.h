/* SPDX-License-Identifier: Zlib */
// Rescue reading for failing media: a read that fails is retried sector by
// sector; a sector that cannot be read reads as zeros, is recorded, and the
// read goes on past it. Zeros fail the pack rule, so the engine passes the
// sector over as damage and keeps everything readable after it.
//
// A bad sector on a real drive can take seconds to fail, and a scratch is
// thousands of them: the rescue of a failed read goes in passes, as
// ddrescue's does. The first skips ahead after a bad sector, further each
// time the next one fails too, to find where the readable sectors resume;
// then it comes back to each skipped stretch and trims it from both ends,
// sector by sector, until a bad one; what is left inside (non-scraped) is
// read sector by sector after that, and sectors that failed are tried again
// as often as allowed. A time limit bounds the time all of this takes:
// scraping and retries stop at half of it, so that the first pass and the
// trimming of the reads still to come keep the rest; past the whole of it a
// failed read is not split at all. What no pass read stays unread.
#ifndef PELLICOR_FILE_RESCUEFILE_H
#define PELLICOR_FILE_RESCUEFILE_H

#include <map>
#include <vector>

#include "FileEx.h"

namespace pellicor {

enum { RESCUE_SECTOR_SIZE = 2048 };

// An area of sectors that no pass read, in ddrescue's terms: '?' never
// tried (skipped, or the time was up), '/' trimmed but not scraped, '-' tried
// and bad.
struct RescueArea {
    int64_t llOffset;
    int64_t llLength;
    char cStatus;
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

    // Every sector not read, with the reason, each run of one status; the
    // last run may end past the file's end, at the end of its last sector.
    std::vector<RescueArea> GetAreas() const;

    // nRetries: how many more times a bad sector is tried (at least 0).
    // dTimeLimit: seconds that the rescue of failed reads may take in all;
    // 0 for no limit.
    void SetLimits(int nRetries, double dTimeLimit)
    {
        m_nRetries = nRetries < 0 ? 0 : nRetries;
        m_dTimeLimit = dTimeLimit > 0 ? dTimeLimit : 0;
    }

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
    class Chunk;
    friend class Chunk;
    // Rescues [llPos, llEnd) of a read into pOut (which holds llEnd - llPos
    // bytes); the bytes rescued, fewer only at the file's end or on a stop.
    int64_t RescueRange(uint8_t *pOut, int64_t llPos, int64_t llEnd);
    // Whether a pass may read one more sector: no stop, and time left (for
    // scraping and retries, half of it).
    bool MayRead(bool bLatePass);
    // A plain read gave pBuf, nLen bytes from llPos: the unread sectors it
    // covered whole are read now; of those it covered in part, the bytes it
    // gave are made zeros, as the sector's other bytes were.
    void TakePlainRead(uint8_t *pBuf, uint32_t nLen, int64_t llPos);

    FileEx *m_pInner;
    int64_t m_llSize;
    bool m_bError;
    bool m_bStopped;
    // Every sector not read, by index, with its status.
    std::map<int64_t, char> m_mUnread;
    int m_nRetries;
    double m_dTimeLimit;
    double m_dSpent;      // seconds spent rescuing so far
    double m_dChunkStart; // when the rescue under way began
    // A skip that ran past the end of a read goes on to sector
    // m_llSkipUntil when the next read begins at sector m_llSkipFrom.
    int64_t m_llSkipFrom;
    int64_t m_llSkipUntil;
    int64_t m_nSkip; // the next skip, in sectors
    StopFn m_pfnStop;
    ReachedFn m_pfnReached;
    void *m_pWatchContext;
};

} // namespace pellicor

#endif

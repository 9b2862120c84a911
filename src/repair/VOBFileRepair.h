// The repair job: one object per job handle. Each run is one run of Run on
// the job's worker thread: Prepare (open, measure, find the first good
// cell, open the target), then Write (copy and re-stamp every valid pack).
#ifndef PELLICOR_REPAIR_VOBFILEREPAIR_H
#define PELLICOR_REPAIR_VOBFILEREPAIR_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "../file/FileEx.h"
#include "../file/RescueFile.h"
#include "../thread/BaseThread.h"
#include "CallbackSlot.h"
#include "PackLayout.h"
#include "pellicor.h"

namespace pellicor {

// What a run did, for our own tools' summaries. Written by the worker,
// readable at any time.
struct RepairStats {
    int64_t llPacksWritten;
    int64_t llBytesSkipped;    // damage passed over between packs
    int64_t llDiscontinuities; // clock jumps re-stamped
    int64_t llCopyEnd;         // source offset just past the last pack copied
};

// Told, on the worker thread, what the copy meets, as it meets it: for
// tools that report on a file without changing it.
class RepairObserver {
public:
    virtual ~RepairObserver() {}
    // llLength bytes before the pack at llOffset + llLength were passed over.
    virtual void OnDamage(int64_t llOffset, int64_t llLength) = 0;
    // The pack at llOffset starts a new clock: its SCR llScr does not follow
    // llPrevScr, the SCR of the pack before it.
    virtual void OnDiscontinuity(int64_t llOffset, int64_t llPrevScr, int64_t llScr) = 0;
};

class CVOBFileRepair : public BaseThread {
public:
    CVOBFileRepair(const WChar *pszSrcPath, const WChar *pszDstPath);
    // Virtual so that jobs with their own file objects (tests) are
    // destroyed whole through this type too.
    virtual ~CVOBFileRepair();

    // False when the constructor could not get its buffer, its path copies
    // or its events; such a job is destroyed at once by its creator.
    bool IsReady() const;

    // Ends a run that is going and releases both file objects, under the
    // job lock. Never called on the worker thread.
    void Stop();
    // Stop, reset the result code, start a new run at time-critical priority.
    void StartRun();

    void Run() override;
    virtual void Prepare();
    virtual void Write();

    int32_t UpdateProgress(int64_t llOffset);
    int64_t CheckFile();
    uint8_t *NextPack();

    // The exported functions' view of the job.
    void SetRange(int32_t nLow, int32_t nHigh);
    int32_t GetProgress();
    int32_t GetRetCodeLocked();
    void SetCallback(RepairCallback pfnCallback, void *pUserData) { m_callback.Store(pfnCallback, pUserData); }

    // Our own tools' extensions, set before StartRun.
    // Diagnostic lines go to fp (stdout by default); NULL silences them.
    void SetDiagnosticStream(std::FILE *fp) { m_pDiagOut.store(fp); }
    void SetRescue(bool bRescue) { m_bRescue.store(bRescue); }
    // A dry run finds and walks every pack but opens no target and writes
    // nothing.
    void SetDryRun(bool bDryRun) { m_bDryRun.store(bDryRun); }
    void SetObserver(RepairObserver *pObserver) { m_pObserver.store(pObserver); }
    RepairStats GetStats() const;
    // The unreadable sectors the last rescue run met; only between runs.
    const std::vector<SectorRange> &GetUnreadable() const { return m_vUnreadable; }
    int64_t GetFirstCellPos() const { return m_llFirstCellPos.load(); }
    int64_t GetSourceSize() const { return m_llSrcSize.load(); }

protected:
    // Makes each file object a run uses (the source's when bSource); tests
    // put fault-injecting ones in. NULL when memory is short.
    virtual FileEx *NewFile(bool bSource);

    // Records an error unless the run already has one: a run sets at most
    // one code, the first it meets.
    void SetError(int32_t nCode);
    void Diagnostic(const char *pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void ReportProgress(int64_t llOffset);
    // Writes the packs that Write has gathered; false (and the error set)
    // when the target took fewer bytes. Called before anything overwrites
    // the read buffer.
    bool FlushRun();
    void Notify(uint32_t nEvent, int32_t nValue);

    platform::CriticalSection m_cs;
    WChar *m_pszSrcPath;
    WChar *m_pszDstPath;
    FileEx *m_pSrcFile;
    FileEx *m_pDstFile;
    std::atomic<int32_t> m_nRangeLow;
    std::atomic<int32_t> m_nRangeHigh;
    std::atomic<int32_t> m_nProgress;
    std::atomic<int64_t> m_llFirstCellPos;
    std::atomic<int32_t> m_nRetCode;
    int64_t m_llReadPos;
    std::atomic<int64_t> m_llSrcSize;
    uint8_t *m_pBuffer;
    int32_t m_nBufPos;
    int32_t m_nBufLen;
    int32_t m_nBufSize;
    CallbackSlot m_callback;

    std::atomic<std::FILE *> m_pDiagOut;
    std::atomic<bool> m_bRescue;
    std::atomic<bool> m_bDryRun;
    std::atomic<RepairObserver *> m_pObserver;
    // Consecutive packs of the read buffer not yet written: one write moves
    // them all, straight from the buffer.
    const uint8_t *m_pRunStart;
    uint32_t m_nRunLen;
    std::atomic<int64_t> m_llCopyEnd;
    std::atomic<int64_t> m_llPacksWritten;
    std::atomic<int64_t> m_llBytesSkipped;
    std::atomic<int64_t> m_llDiscontinuities;
    std::vector<SectorRange> m_vUnreadable;
};

} // namespace pellicor

#endif

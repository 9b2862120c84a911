/* SPDX-License-Identifier: Zlib */
// The repair job: one object per job handle. Each run is one run of Run on
// the job's worker thread: Prepare (open, measure, find the first good
// cell, open the target), then Write (copy and re-stamp every valid pack,
// or, with salvage, WriteSalvaged, into the sink).
#ifndef PELLICOR_REPAIR_VOBFILEREPAIR_H
#define PELLICOR_REPAIR_VOBFILEREPAIR_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "../api/PellicorTypes.h"
#include "../file/FileEx.h"
#include "../thread/BaseThread.h"
#include "CallbackSlot.h"
#include "PackLayout.h"
#include "PackSink.h"
#include "RunSettings.h"
#include "RunState.h"
#include "TargetSink.h"
#include "layout/LayoutStage.h"
#include "pellicor.h"
#include "salvage/SalvageStage.h"

namespace pellicor {

// The job holds the host's side - the lock, the settings asked for, the
// callback, the progress and the result - and one RunState for the run;
// the writers hand what they keep to a PackSink, and salvage is a stage
// of its own.
class CVOBFileRepair : public BaseThread, private RunErrors {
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
    // One load's search for the first cell, over indexes 0 to nLast, with
    // the tests of this run only (FirstCellSearch.cpp).
    template <bool bOnePack, bool bCheckUnread> int32_t ScanForCell(int32_t nLast);
    uint8_t *NextPack();
    // NextPack for the copy: also NULL on a stop (the error then set); the
    // pack's source offset goes to *pllPos.
    uint8_t *NextPackToCopy(int64_t *pllPos);

    // The exported functions' view of the job.
    void SetRange(int32_t nLow, int32_t nHigh);
    int32_t GetProgress();
    int32_t GetRetCodeLocked();
    void SetCallback(RepairCallback pfnCallback, void *pUserData) { m_callback.Store(pfnCallback, pUserData); }

    // The extension interface's view (PellicorExt.h). The settings of the
    // next runs, under the job lock: PELLICOR_EXT_E_RUN_LIVE, nothing
    // changed, while a run is live.
    int32_t Configure(const PellicorExtSettings &settings);
    PellicorExtStats GetStats() const;
    PellicorExtSalvageStats GetSalvageStats() const;
    PellicorExtLayoutStats GetLayoutStats() const { return m_layout.GetStats(); }
    // Only between runs.
    PellicorExtError GetLastError() const { return m_run.m_lastError; }
    const std::vector<RescueArea> &GetRescueAreas() const { return m_run.m_vRescueAreas; }

protected:
    // Makes each file object a run uses (the source's when bSource): over
    // the tool's operations when it gave some, else over the path; tests
    // put fault-injecting ones in. NULL when memory is short.
    virtual FileEx *NewFile(bool bSource);

    // Records an error unless the run already has one: a run sets at most
    // one code, the first it meets.
    void SetError(int32_t nCode) override;
    // The same for a failure of one of the files at a stage
    // (PELLICOR_EXT_STAGE_*), keeping the OS error the file reports.
    void SetFileError(int32_t nStage) override;
    bool HasFailed() const override { return m_nRetCode.load(std::memory_order_relaxed) < 0; }
    void ReportStartFailure() override;
    void ReportProgress(int64_t llOffset);
    // The scan window calls it before a load overwrites the buffer: the
    // sink writes the packs that wait there.
    static bool FlushBeforeLoad(void *pThis);
    // What rescue reading asks and tells between the retries of sectors.
    static bool StopRequestedOf(void *pThis);
    static void RetriesReached(void *pThis, int64_t llOffset);
    // After a load that came back short on an error: a stop that cut the
    // retries short is the reason, else the read error is.
    void SetShortLoadError();

    // The two copies of Write: the plain one (RestampWriter.cpp) and the
    // one with the salvage stage between the reader and the writer
    // (salvage/SalvageWriter.cpp).
    void WritePlain(int64_t llFirstCell);
    // The pack p the reader just gave, with nLen bytes from it on in the
    // read window where the source has them: the window is loaded again
    // from p on when it holds fewer. NULL, with the error set, on a failure.
    uint8_t *WithLookahead(uint8_t *p, int32_t nLen);
    void WriteSalvaged(int64_t llFirstCell);
    void Notify(uint32_t nEvent, int32_t nValue);

    // Owners, member by member. "Host" members are changed by host threads
    // under m_cs (the worker never takes it) and read by the worker only
    // after StartRun has started it; "worker" members are touched by the
    // worker during a run and by host threads only once it has ended (Stop
    // waits for that); atomics are read by either side at any time.

    // Host, under m_cs: the lock itself, and what a run is told to do.
    platform::CriticalSection m_cs;
    WChar *m_pszSrcPath; // owned copies, fixed from construction on
    WChar *m_pszDstPath;
    // What the next run is told (PellicorExt_Configure).
    RunSettings m_requested;

    // Either side, lock-free: the pair that hosts replace at any time and
    // the worker reads whole at each use.
    CallbackSlot m_callback;

    // Atomic, written by the host under m_cs and read by the worker
    // without it.
    std::atomic<int32_t> m_nRangeLow;
    std::atomic<int32_t> m_nRangeHigh;

    // Atomic, written by the worker, read by hosts at any time: the
    // progress and the result code (reset by StartRun before the worker
    // starts).
    std::atomic<int32_t> m_nProgress;
    std::atomic<int32_t> m_nRetCode;

    // The run: its settings, files, window, statistics, trail and rescue
    // results (RunState.h says who owns what).
    RunState m_run;
    // Worker only: where the writers put what they keep during a copy
    // (NULL outside one), the target's own sink, the salvage stage and the
    // layout stage, which stands before the target's sink when it is on.
    PackSink *m_pSink;
    TargetSink m_target;
    SalvageStage m_salvage;
    LayoutStage m_layout;
    // The plain copy's clock when it aligns the streams at its jumps.
    ClockGuard m_joinGuard;
};

} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The repair job: one object per job handle. Each run is one run of Run on
// the job's worker thread: Prepare (open, measure, find the first good
// cell, open the target), then Write (copy and re-stamp every valid pack,
// or, with salvage, WriteSalvaged).
#ifndef PELLICOR_REPAIR_VOBFILEREPAIR_H
#define PELLICOR_REPAIR_VOBFILEREPAIR_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "../api/PellicorTypes.h"
#include "../file/FileEx.h"
#include "../file/RescueFile.h"
#include "../thread/BaseThread.h"
#include "CallbackSlot.h"
#include "ClockGuard.h"
#include "ClockTrail.h"
#include "GapResync.h"
#include "GapSalvage.h"
#include "PackLayout.h"
#include "PesHeaderMend.h"
#include "RunSettings.h"
#include "ScanWindow.h"
#include "pellicor.h"

namespace pellicor {

// Salvage's packs come to the job through GapSink (SalvageWriter.cpp).
class CVOBFileRepair : public BaseThread, private GapSink {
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
    // Only between runs.
    PellicorExtError GetLastError() const { return m_lastError; }
    const std::vector<RescueArea> &GetRescueAreas() const { return m_vRescueAreas; }

protected:
    // Makes each file object a run uses (the source's when bSource): over
    // the tool's operations when it gave some, else over the path; tests
    // put fault-injecting ones in. NULL when memory is short.
    virtual FileEx *NewFile(bool bSource);

    // Records an error unless the run already has one: a run sets at most
    // one code, the first it meets.
    void SetError(int32_t nCode);
    // The same for a failure of one of the files at a stage
    // (PELLICOR_EXT_STAGE_*), keeping the OS error the file reports.
    void SetFileError(int32_t nStage);
    void Diagnostic(const char *pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void ReportStartFailure() override;
    void ReportProgress(int64_t llOffset);
    // Writes the packs that Write has gathered; false (and the error set)
    // when the target took fewer bytes. The scan window calls it before a
    // load overwrites the buffer they lie in.
    bool FlushRun();
    static bool FlushBeforeLoad(void *pThis);
    // What rescue reading asks and tells between the retries of sectors.
    static bool StopRequestedOf(void *pThis);
    static void RetriesReached(void *pThis, int64_t llOffset);
    // After a load that came back short on an error: a stop that cut the
    // retries short is the reason, else the read error is.
    void SetShortLoadError();

    // Adds the pack at p, in the read buffer, to the packs gathered for one
    // write: after them when it follows them there, else in place of them
    // once they are written. False when that write failed.
    bool AppendToRun(const uint8_t *p)
    {
        if (m_nRunLen > 0 && p == m_pRunStart + m_nRunLen) {
            m_nRunLen += PACK_SIZE;
            return true;
        }
        if (!FlushRun())
            return false;
        m_pRunStart = p;
        m_nRunLen = PACK_SIZE;
        return true;
    }

    // Salvage (SalvageWriter.cpp): the copy with the salvage stage between
    // the reader and the writer.
    void WriteSalvaged();
    // The bytes from llPos on, at least nLen of them unless the source ends
    // first, in the read buffer: loaded there again when they are not
    // (packs gathered for writing are written first). NULL, with the error
    // set, when reading failed.
    uint8_t *SalvageSee(int64_t llPos, int32_t nLen);
    bool SalvageLead(int64_t llFirst);
    // Salvages [llFrom, llTo) (llTo < 0: up to the end), before the valid
    // pack pNext at llTo.
    bool SalvageStretch(int64_t llFrom, int64_t llTo, const uint8_t *pNext);
    // Keeps the valid pack p of the read buffer, at llPos, or what is left
    // of it when another valid pack begins inside it.
    bool SalvageSourcePack(uint8_t *p, int64_t llPos);
    bool Take(const SalvagedPack &pack) override;
    // Settles the clock of a pack that salvage keeps, accounts for it and
    // writes it: from the read buffer with the packs before it, or on its
    // own. r tells what source bytes it stands for, nKind what salvage did.
    bool KeepSalvaged(uint8_t *p, int64_t llFrom, const PackSalvage &r, int32_t nKind, const uint8_t *pNext,
                      const uint8_t *pAhead, int32_t nAhead);
    void ReportDamage(int64_t llOffset, int64_t llLength);
    void ReportSalvage(int64_t llOffset, int32_t nKind, int32_t nCount = 1);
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
    // What this run was told: m_requested as StartRun found it. Host under
    // m_cs while no run is live, worker during a run.
    RunSettings m_settings;

    // Either side, lock-free: the pair that hosts replace at any time and
    // the worker reads whole at each use.
    CallbackSlot m_callback;

    // Atomic, written by the host under m_cs and read by the worker
    // without it.
    std::atomic<int32_t> m_nRangeLow;
    std::atomic<int32_t> m_nRangeHigh;

    // Atomic, written by the worker, read by hosts at any time: the
    // progress, the result code (reset by StartRun before the worker
    // starts) and what the run has done so far.
    std::atomic<int32_t> m_nProgress;
    std::atomic<int32_t> m_nRetCode;
    std::atomic<int64_t> m_llSrcSize;
    std::atomic<int64_t> m_llFirstCellPos;
    std::atomic<int64_t> m_llCopyEnd;
    std::atomic<int64_t> m_llPacksWritten;
    std::atomic<int64_t> m_llBytesSkipped;
    std::atomic<int64_t> m_llDiscontinuities;
    // Salvage's counts: one per PELLICOR_EXT_SALVAGE_* kind, by kind.
    std::atomic<int64_t> m_allSalvaged[PELLICOR_EXT_SALVAGE_KINDS];
    std::atomic<int64_t> m_llPaddingBytes;

    // Worker during a run; host threads after it (Stop deletes the files).
    FileEx *m_pSrcFile;
    // The source may hold bytes never read from the medium: packs there
    // are not taken.
    bool m_bCheckUnread;
    FileEx *m_pDstFile;
    ScanWindow m_window;
    // Consecutive packs of the read buffer not yet written: one write moves
    // them all, straight from the buffer.
    const uint8_t *m_pRunStart;
    uint32_t m_nRunLen;
    PellicorExtError m_lastError;
    // Where the damage and the jumps told lie on the written clock.
    ClockTrail m_trail;
    std::vector<RescueArea> m_vRescueAreas;

    // Salvage, worker only: the clock guard, where the source bytes kept so
    // far end (-1 before the first), the last pack kept, the stream ids
    // seen, and the packs that salvage makes, each written from a buffer
    // of its own.
    ClockGuard m_guard;
    StreamIds m_streamIds;
    GapResync m_resync;
    int64_t m_llKeptEnd;
    int64_t m_llKeptPos;
    uint8_t m_aGapPack[PACK_SIZE];
    uint8_t m_aCutPack[PACK_SIZE];
};

} // namespace pellicor

#endif

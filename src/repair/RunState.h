/* SPDX-License-Identifier: Zlib */
// What one run of a job has: the settings it started with, its two files,
// the read window, what it has done so far, the clock marks it owes the
// observer and what rescue reading left unread. The job keeps one and
// readies it again at the start of each run.
#ifndef PELLICOR_REPAIR_RUNSTATE_H
#define PELLICOR_REPAIR_RUNSTATE_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "../api/PellicorTypes.h"
#include "../file/FileEx.h"
#include "../file/RescueFile.h"
#include "ClockTrail.h"
#include "RunSettings.h"
#include "ScanWindow.h"

namespace pellicor {

// How the stages of a run tell the job that it failed: a run keeps the
// first code it meets.
class RunErrors {
public:
    virtual void SetError(int32_t nCode) = 0;
    // A failure of one of the files at a stage (PELLICOR_EXT_STAGE_*),
    // with the OS error the file reports.
    virtual void SetFileError(int32_t nStage) = 0;
    virtual bool HasFailed() const = 0;

protected:
    ~RunErrors() {}
};

// What the run has done so far: written by the worker, read by host
// threads at any time.
struct RunStats {
    std::atomic<int64_t> m_llSrcSize{0};
    std::atomic<int64_t> m_llFirstCellPos{0};
    std::atomic<int64_t> m_llCopyEnd{0};
    std::atomic<int64_t> m_llPacksWritten{0};
    std::atomic<int64_t> m_llBytesSkipped{0};
    std::atomic<int64_t> m_llDiscontinuities{0};
    // Salvage's counts: one per PELLICOR_EXT_SALVAGE_* kind, by kind.
    std::atomic<int64_t> m_allSalvaged[PELLICOR_EXT_SALVAGE_KINDS] = {};
    std::atomic<int64_t> m_llPaddingBytes{0};

    // Back to none of the copy done; the size and the first cell stay
    // until the run measures them.
    void ResetCopy();
};

// Owners: the settings are written by a host thread while no run is live
// (StartRun), everything else by the worker during a run and by host
// threads once it has ended; the statistics are atomic.
struct RunState {
    RunState() = default;
    ~RunState() { CloseFiles(); }
    RunState(const RunState &) = delete;
    RunState &operator=(const RunState &) = delete;

    // Deletes both file objects.
    void CloseFiles();
    // Opens the read window on the source at llOffset, reading no further
    // than the size measured when the source was opened.
    bool OpenWindow(int64_t llOffset) { return m_window.Open(m_pSrcFile, llOffset, m_stats.m_llSrcSize.load()); }
    // One diagnostic line, to the run's sink; a line longer than 255
    // characters is cut.
    void Diagnostic(const char *pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    RunSettings m_settings;
    FileEx *m_pSrcFile = nullptr;
    // The source may hold bytes never read from the medium: packs there
    // are not taken.
    bool m_bCheckUnread = false;
    FileEx *m_pDstFile = nullptr;
    ScanWindow m_window;
    RunStats m_stats;
    PellicorExtError m_lastError = PellicorExtError();
    std::vector<RescueArea> m_vRescueAreas;
    // Where the damage and the jumps told lie on the written clock.
    ClockTrail m_trail;
};

} // namespace pellicor

#endif

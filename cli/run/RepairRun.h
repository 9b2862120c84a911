/* SPDX-License-Identifier: Zlib */
// One run of the repair engine over one source, driven through the
// exported functions as any host would, plus our tools' extensions: the
// source and target handed over as open files, the diagnostic stream,
// rescue reading, salvage, dry runs and the observer.
#ifndef PELLICOR_CLI_REPAIRRUN_H
#define PELLICOR_CLI_REPAIRRUN_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "DamageStretch.h"
#include "PellicorExt.h"
#include "SourceFile.h"
#include "TargetFile.h"
#include "pellicor.h"

namespace pellicor {
namespace cli {

struct JumpRecord {
    int64_t llOffset;
    int64_t llPrevScr;
    int64_t llScr;
};

// A run of sectors that rescue reading did not read.
struct SectorRun {
    int64_t llOffset; // byte offset of the first sector
    int64_t llCount;  // sectors of 2048 bytes
};

struct SalvageRecord {
    int64_t llOffset;
    int32_t nKind; // PELLICOR_EXT_SALVAGE_*
};

// What a run found and did, complete once the run has ended.
struct RunResult {
    int32_t nRetCode;
    bool bCopyStarted;   // the copy stage ran (and ended): the target holds packs
    int64_t llSize;      // as the engine measured it
    int64_t llFirstCell; // -1 when none was found
    PellicorExtStats stats;
    PellicorExtSalvageStats salvage;    // all zero without salvage
    PellicorExtLayoutStats layout;      // all zero without the layout kept
    PellicorExtError error;             // where the run failed, and the OS's reason
    std::vector<DamageStretch> vDamage; // between packs, in source order
    std::vector<JumpRecord> vJumps;
    std::vector<SalvageRecord> vSalvage; // what salvage did, in source order
    std::vector<SectorRun> vUnreadable;
    std::vector<PellicorExtRescueArea> vRescueAreas; // the same sectors, with why each was not read
    // What the source's mapfile shows as never read, in source offsets.
    std::vector<DamageStretch> vNeverRead; // DAMAGE_UNREAD
    // Where each damage record and each jump lies on the written clock, in
    // the order of their records, then the end of the copy.
    std::vector<PellicorExtClockMark> vMarks;
    bool bRecordsLost; // memory ran short: vDamage, vJumps, vSalvage or vMarks is incomplete
};

class RepairRun {
public:
    // pTarget NULL: a dry run, which writes nothing. Both must outlive the
    // run. engine: what every run of the command is told (EngineSettings);
    // the run adds its source, its target and its observer. The engine's
    // lines, when they are on, go after strLabel and ": " when a label is
    // given (runs side by side).
    RepairRun(SourceFile &source, TargetFile *pTarget, const PellicorExtSettings &engine, const std::string &strLabel);
    ~RepairRun();
    RepairRun(const RepairRun &) = delete;
    RepairRun &operator=(const RepairRun &) = delete;

    // The first pack starts the clock as it is (PELLICOR_EXT_CLOCK_KEEP),
    // and so does each new VOB that restarts it (the titles of a title
    // set), whatever the command's settings say; at every other jump (a
    // missing part, a lost stretch) each stream goes on from its own last
    // stamp. Before Start.
    void KeepClock(bool bKeep)
    {
        if (bKeep) {
            m_engine.nClockStart = PELLICOR_EXT_CLOCK_KEEP;
            m_engine.bKeepVobClocks = 1;
            m_engine.bAlignStreams = 1;
        }
    }
    // llSectors 0 or more: every sector keeps its place, the target padded
    // up to that many (0: the source's length); negative: the plain copy.
    void KeepLayout(int64_t llSectors)
    {
        m_engine.bKeepLayout = llSectors >= 0;
        m_engine.llLayoutSectors = llSectors > 0 ? llSectors : 0;
    }
    // False when the engine could not make the job.
    bool Start();
    // True once the run has ended, by success or failure; never blocks.
    bool HasEnded() const;
    // Asks a running run to stop; returns once it has.
    void Stop();
    // Source bytes behind the run's position, from the polled progress.
    int64_t BytesDone(int64_t llSize) const;
    // Waits for the worker to close both files; then the result is whole.
    const RunResult &Finish();

private:
    static int32_t PELLICOR_CALL OnEvent(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData);
    static void OnDamage(void *pThis, int64_t llOffset, int64_t llLength);
    static void OnDiscontinuity(void *pThis, int64_t llOffset, int64_t llPrevScr, int64_t llScr);
    static void WriteLabelledLine(void *pThis, const char *pszLine);
    static void OnSalvage(void *pThis, int64_t llOffset, int32_t nKind);
    static void OnClockMark(void *pThis, const PellicorExtClockMark *pMark);
    static void OnRunEnded(void *pThis);

    SourceFile &m_source;
    TargetFile *m_pTarget;
    PellicorExtSettings m_engine;
    std::string m_strLabel;
    PELLICOR_HANDLE m_hJob;
    std::atomic<bool> m_bDone;
    std::atomic<bool> m_bEnded{false}; // the engine's last act is told
    bool m_bFinished;
    bool m_bRecordsLost;
    RunResult m_result;
};

} // namespace cli
} // namespace pellicor

#endif

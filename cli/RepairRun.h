// One run of the repair engine over one source, driven through the
// exported functions as any host would, plus our tools' extensions: the
// diagnostic stream, rescue reading, dry runs and the damage observer.
#ifndef PELLICOR_CLI_REPAIRRUN_H
#define PELLICOR_CLI_REPAIRRUN_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "api/PellicorExt.h"
#include "pellicor.h"

namespace pellicor {
namespace cli {

struct DamageRecord {
    int64_t llOffset;
    int64_t llLength;
};

struct JumpRecord {
    int64_t llOffset;
    int64_t llPrevScr;
    int64_t llScr;
};

// What a run found and did, complete once the run has ended.
struct RunResult {
    int32_t nRetCode;
    bool bCopyStarted;   // the copy stage ran (and ended): the target holds packs
    int64_t llSize;      // as the engine measured it
    int64_t llFirstCell; // -1 when none was found
    RepairStats stats;
    std::vector<DamageRecord> vDamage; // between packs, in source order
    std::vector<JumpRecord> vJumps;
    std::vector<SectorRange> vUnreadable;
    bool bRecordsLost; // memory ran short: vDamage or vJumps is incomplete
};

class CRepairRun : private RepairObserver {
public:
    // strTarget empty: a dry run, which opens no target.
    CRepairRun(const std::string &strSource, const std::string &strTarget, bool bRescue, bool bVerbose);
    ~CRepairRun() override;
    CRepairRun(const CRepairRun &) = delete;
    CRepairRun &operator=(const CRepairRun &) = delete;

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
    void OnDamage(int64_t llOffset, int64_t llLength) override;
    void OnDiscontinuity(int64_t llOffset, int64_t llPrevScr, int64_t llScr) override;

    std::string m_strSource;
    std::string m_strTarget;
    bool m_bRescue;
    bool m_bVerbose;
    PELLICOR_HANDLE m_hJob;
    std::atomic<bool> m_bDone;
    bool m_bFinished;
    bool m_bRecordsLost;
    RunResult m_result;
};

} // namespace cli
} // namespace pellicor

#endif

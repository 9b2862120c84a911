#include "RepairRun.h"

#include <cstdio>

#include "PathText.h"
#include "Signals.h"

namespace pellicor {
namespace cli {

// The progress range: the engine interpolates its position into it, and
// polling it gives the position to one part in ten thousand without a
// callback per pack.
static const int32_t kProgressHigh = 9998;

CRepairRun::CRepairRun(const std::string &strSource, const std::string &strTarget, bool bRescue, bool bVerbose)
    : m_strSource(strSource), m_strTarget(strTarget), m_bRescue(bRescue), m_bVerbose(bVerbose), m_hJob(nullptr),
      m_bDone(false), m_bFinished(false), m_bRecordsLost(false), m_result()
{
    m_result.llFirstCell = -1;
}

CRepairRun::~CRepairRun()
{
    // Uninit stops a run that is still going before it frees the job.
    Pellicor_Uninit(m_hJob);
}

bool CRepairRun::Start()
{
    const String16 src = Utf8ToUtf16(m_strSource);
    // A dry run opens no target, but the engine wants two paths; the null
    // device is harmless whatever happens.
    const String16 dst = Utf8ToUtf16(m_strTarget.empty() ? std::string("/dev/null") : m_strTarget);
    m_hJob = Pellicor_Init(src.c_str(), dst.c_str());
    if (!m_hJob)
        return false;
    PellicorExt_SetDiagnostics(m_hJob, m_bVerbose ? stdout : nullptr);
    PellicorExt_SetRescue(m_hJob, m_bRescue);
    PellicorExt_SetDryRun(m_hJob, m_strTarget.empty());
    PellicorExt_SetObserver(m_hJob, this);
    SetProcPercRange(m_hJob, 0, kProgressHigh);
    SetCallback(m_hJob, &CRepairRun::OnEvent, this);
    StartRepair(m_hJob);
    return true;
}

bool CRepairRun::HasEnded() const
{
    // DONE ends every run that reached the copy; one that failed before it
    // sends nothing, and then only the worker's end tells.
    return m_bDone.load() || !JobOf(m_hJob)->IsLive();
}

void CRepairRun::Stop()
{
    StopRepair(m_hJob);
}

int64_t CRepairRun::BytesDone(int64_t llSize) const
{
    int32_t nValue = GetProcPercValue(m_hJob);
    if (nValue < 0)
        nValue = 0;
    if (nValue > kProgressHigh)
        nValue = kProgressHigh;
    return llSize / kProgressHigh * nValue + llSize % kProgressHigh * nValue / kProgressHigh;
}

const RunResult &CRepairRun::Finish()
{
    if (m_bFinished)
        return m_result;
    m_bFinished = true;
    StopRepair(m_hJob);
    m_result.nRetCode = GetRetCode(m_hJob);
    m_result.bCopyStarted = m_bDone.load();
    m_result.llSize = PellicorExt_GetSourceSize(m_hJob);
    m_result.llFirstCell = PellicorExt_GetFirstCellPos(m_hJob);
    m_result.stats = PellicorExt_GetStats(m_hJob);
    m_result.vUnreadable = PellicorExt_GetUnreadable(m_hJob);
    m_result.bRecordsLost = m_bRecordsLost;
    return m_result;
}

int32_t PELLICOR_CALL CRepairRun::OnEvent(uint32_t nEvent, int64_t, uint32_t, void *pUserData)
{
    if (nEvent == REPAIR_EVENT_DONE) {
        static_cast<CRepairRun *>(pUserData)->m_bDone.store(true);
        WakeMainThread();
    }
    return 0;
}

// The observer is called on the worker thread only; the main thread reads
// the records after Finish has waited for that thread.
void CRepairRun::OnDamage(int64_t llOffset, int64_t llLength)
{
    try {
        m_result.vDamage.push_back(DamageRecord{llOffset, llLength});
    } catch (...) {
        m_bRecordsLost = true; // nothing may be thrown into the engine
    }
}

void CRepairRun::OnDiscontinuity(int64_t llOffset, int64_t llPrevScr, int64_t llScr)
{
    try {
        m_result.vJumps.push_back(JumpRecord{llOffset, llPrevScr, llScr});
    } catch (...) {
        m_bRecordsLost = true;
    }
}

} // namespace cli
} // namespace pellicor

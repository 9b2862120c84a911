// SPDX-License-Identifier: Zlib
#include "RepairRun.h"

#include <cstdio>

#include "platform/Signals.h"

namespace pellicor {
namespace cli {

// The progress range: the engine interpolates its position into it, and
// polling it gives the position to one part in ten thousand without a
// callback per pack.
static const int32_t kProgressHigh = 9998;

RepairRun::RepairRun(SourceFile &source, TargetFile *pTarget, const PellicorExtSettings &engine,
                     const std::string &strLabel)
    : m_source(source), m_pTarget(pTarget), m_engine(engine), m_strLabel(strLabel), m_hJob(nullptr), m_bDone(false),
      m_bFinished(false), m_bRecordsLost(false), m_result()
{
    m_result.llFirstCell = -1;
}

RepairRun::~RepairRun()
{
    // Uninit stops a run that is still going before it frees the job.
    Pellicor_Uninit(m_hJob);
}

bool RepairRun::Start()
{
    // Both sides are open files of ours: the engine needs no names.
    m_hJob = Pellicor_Init(nullptr, nullptr);
    if (!m_hJob)
        return false;
    PellicorExtSettings settings = m_engine;
    if (settings.pfnDiagnostic && !m_strLabel.empty()) {
        settings.pfnDiagnostic = &RepairRun::WriteLabelledLine;
        settings.pDiagnosticContext = this;
    }
    const PellicorExtSource source = m_source.Ops();
    settings.pSource = &source;
    PellicorExtTarget target = {};
    if (m_pTarget) {
        m_pTarget->SetCopySource(m_source.PlainFile());
        m_pTarget->SetExpectedSize(m_source.Size());
        target = m_pTarget->Ops();
        settings.pTarget = &target;
    } else {
        settings.bDryRun = 1;
    }
    PellicorExtObserver observer = {};
    observer.pContext = this;
    observer.pfnDamage = &RepairRun::OnDamage;
    observer.pfnDiscontinuity = &RepairRun::OnDiscontinuity;
    observer.pfnSalvage = &RepairRun::OnSalvage;
    observer.pfnClockMark = &RepairRun::OnClockMark;
    observer.pfnRunEnded = &RepairRun::OnRunEnded;
    settings.pObserver = &observer;
    PellicorExt_Configure(m_hJob, &settings);
    SetProcPercRange(m_hJob, 0, kProgressHigh);
    SetCallback(m_hJob, &RepairRun::OnEvent, this);
    StartRepair(m_hJob);
    return true;
}

bool RepairRun::HasEnded() const
{
    // DONE ends every run that reached the copy; one that failed before it
    // sends nothing, and then its end notice tells, or the worker's end.
    return m_bDone.load() || m_bEnded.load() || PellicorExt_HasRunEnded(m_hJob);
}

void RepairRun::Stop()
{
    StopRepair(m_hJob);
}

int64_t RepairRun::BytesDone(int64_t llSize) const
{
    int32_t nValue = GetProcPercValue(m_hJob);
    if (nValue < 0)
        nValue = 0;
    if (nValue > kProgressHigh)
        nValue = kProgressHigh;
    return llSize / kProgressHigh * nValue + llSize % kProgressHigh * nValue / kProgressHigh;
}

const RunResult &RepairRun::Finish()
{
    if (m_bFinished)
        return m_result;
    m_bFinished = true;
    StopRepair(m_hJob);
    m_result.nRetCode = GetRetCode(m_hJob);
    m_result.bCopyStarted = m_bDone.load();
    m_result.stats = PellicorExt_GetStats(m_hJob);
    m_result.salvage = PellicorExt_GetSalvageStats(m_hJob);
    m_result.layout = PellicorExt_GetLayoutStats(m_hJob);
    m_result.llSize = m_result.stats.llSourceSize;
    m_result.llFirstCell = m_result.stats.llFirstCellPos;
    m_result.error = PellicorExt_GetLastError(m_hJob);
    // The engine could not list what rescue left unread: no list is not
    // an empty one.
    if (m_result.error.nStage == PELLICOR_EXT_STAGE_LIST_RESCUE)
        m_bRecordsLost = true;
    try {
        m_result.vRescueAreas.resize(PellicorExt_GetRescueAreas(m_hJob, nullptr, 0));
        PellicorExt_GetRescueAreas(m_hJob, m_result.vRescueAreas.data(), m_result.vRescueAreas.size());
        // The sectors not read, whatever the reason: areas that touch join.
        for (const PellicorExtRescueArea &a : m_result.vRescueAreas) {
            std::vector<SectorRun> &v = m_result.vUnreadable;
            if (!v.empty() && v.back().llOffset + v.back().llCount * 2048 == a.llOffset)
                v.back().llCount += a.llLength / 2048;
            else
                v.push_back(SectorRun{a.llOffset, a.llLength / 2048});
        }
    } catch (...) {
        m_result.vUnreadable.clear();
        m_result.vRescueAreas.clear();
        m_bRecordsLost = true;
    }
    m_result.bRecordsLost = m_bRecordsLost;
    return m_result;
}

void RepairRun::OnRunEnded(void *pThis)
{
    // A run that fails before the copy, as a search that finds no cell,
    // ends at once rather than at the display's next refresh.
    static_cast<RepairRun *>(pThis)->m_bEnded.store(true);
    WakeMainThread();
}

int32_t PELLICOR_CALL RepairRun::OnEvent(uint32_t nEvent, int64_t, uint32_t, void *pUserData)
{
    if (nEvent == REPAIR_EVENT_DONE) {
        static_cast<RepairRun *>(pUserData)->m_bDone.store(true);
        WakeMainThread();
    }
    return 0;
}

// One call per line, so that lines of runs side by side never interleave.
void RepairRun::WriteLabelledLine(void *pThis, const char *pszLine)
{
    try {
        const std::string strLine = static_cast<RepairRun *>(pThis)->m_strLabel + ": " + pszLine;
        std::fputs(strLine.c_str(), stdout);
    } catch (...) {
        // Memory is short: the line is lost, the run goes on.
    }
}

// The observer is called on the worker thread only; the main thread reads
// the records after Finish has waited for that thread.
void RepairRun::OnDamage(void *pThis, int64_t llOffset, int64_t llLength)
{
    RepairRun *pRun = static_cast<RepairRun *>(pThis);
    try {
        pRun->m_result.vDamage.push_back(DamageStretch{llOffset, llLength});
    } catch (...) {
        pRun->m_bRecordsLost = true; // nothing may be thrown into the engine
    }
}

void RepairRun::OnDiscontinuity(void *pThis, int64_t llOffset, int64_t llPrevScr, int64_t llScr)
{
    RepairRun *pRun = static_cast<RepairRun *>(pThis);
    try {
        pRun->m_result.vJumps.push_back(JumpRecord{llOffset, llPrevScr, llScr});
    } catch (...) {
        pRun->m_bRecordsLost = true;
    }
}

void RepairRun::OnSalvage(void *pThis, int64_t llOffset, int32_t nKind)
{
    RepairRun *pRun = static_cast<RepairRun *>(pThis);
    try {
        pRun->m_result.vSalvage.push_back(SalvageRecord{llOffset, nKind});
    } catch (...) {
        pRun->m_bRecordsLost = true;
    }
}

void RepairRun::OnClockMark(void *pThis, const PellicorExtClockMark *pMark)
{
    RepairRun *pRun = static_cast<RepairRun *>(pThis);
    try {
        pRun->m_result.vMarks.push_back(*pMark);
    } catch (...) {
        pRun->m_bRecordsLost = true;
    }
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "VOBFileRepair.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "../file/OpsFile.h"
#include "../platform/Stream.h"

namespace pellicor {

// The target's stream buffer: large enough that a write system call moves
// 32 packs, small enough to stay in the second-level cache.
static const uint32_t kTargetStreamBuffer = 64 * 1024;

CVOBFileRepair::CVOBFileRepair(const WChar *pszSrcPath, const WChar *pszDstPath)
    : m_pszSrcPath(nullptr), m_pszDstPath(nullptr), m_nRangeLow(0), m_nRangeHigh(100), m_nProgress(0),
      m_nRetCode(REPAIR_OK), m_pSink(nullptr), m_target(m_run, *this), m_salvage(m_run, *this), m_layout(m_run, *this)
{
    if (pszSrcPath && pszDstPath) {
        m_pszSrcPath = WideDuplicate(pszSrcPath);
        m_pszDstPath = WideDuplicate(pszDstPath);
    }
    PellicorExtSettings defaults;
    HostDefaultSettings(&defaults);
    m_requested = RunSettings::From(defaults);
    m_run.m_settings = m_requested;
    m_run.m_window.SetBeforeLoad(&FlushBeforeLoad, this);
}

CVOBFileRepair::~CVOBFileRepair()
{
    Stop();
    delete[] m_pszSrcPath;
    delete[] m_pszDstPath;
}

bool CVOBFileRepair::IsReady() const
{
    // Path copies are wanted only when both paths were given, and then both
    // must exist.
    bool bPathsOk = (m_pszSrcPath != nullptr) == (m_pszDstPath != nullptr);
    return m_run.m_window.IsReady() && bPathsOk && HasEvents();
}

FileEx *CVOBFileRepair::NewFile(bool bSource)
{
    FileEx *pFile;
    if (bSource && m_run.m_settings.bHasSourceOps)
        pFile = new (std::nothrow) OpsSourceFile(m_run.m_settings.sourceOps);
    else if (!bSource && m_run.m_settings.bHasTargetOps)
        pFile = new (std::nothrow) OpsTargetFile(m_run.m_settings.targetOps);
    else
        pFile = new (std::nothrow) FileEx;
    if (!pFile || !bSource || !m_run.m_settings.bRescue)
        return pFile;
    FileEx *pRescue = new (std::nothrow) RescueFile(pFile);
    if (!pRescue)
        delete pFile;
    return pRescue;
}

void CVOBFileRepair::Stop()
{
    CSingleLock1 lock(&m_cs);
    RequestStop();
    WaitForRunEnd();
    // No worker runs now: either none was live or it has been waited for.
    ReleaseThread();
    m_run.CloseFiles();
}

void CVOBFileRepair::StartRun()
{
    // One hold of the (re-entrant) lock from the stop to the start: another
    // thread's run started in between would have its file objects replaced,
    // never deleted, by this run.
    CSingleLock1 lock(&m_cs);
    Stop();
    m_run.m_settings = m_requested;
    m_nRetCode.store(REPAIR_OK);
    Start();
    if (m_hThread)
        platform::ThreadSetTimeCritical(m_hThread);
}

void CVOBFileRepair::SetError(int32_t nCode)
{
    if (m_nRetCode.load(std::memory_order_relaxed) >= 0)
        m_nRetCode.store(nCode);
}

void CVOBFileRepair::SetFileError(int32_t nStage)
{
    if (m_nRetCode.load(std::memory_order_relaxed) < 0)
        return;
    static const int32_t kCodes[] = {REPAIR_OK,
                                     REPAIR_E_OPEN_SOURCE,
                                     REPAIR_E_READ_SOURCE,
                                     REPAIR_E_OPEN_TARGET,
                                     REPAIR_E_WRITE_TARGET,
                                     REPAIR_E_WRITE_TARGET};
    const bool bSource = nStage == PELLICOR_EXT_STAGE_OPEN_SOURCE || nStage == PELLICOR_EXT_STAGE_READ_SOURCE;
    FileEx *pFile = bSource ? m_run.m_pSrcFile : m_run.m_pDstFile;
    m_run.m_lastError.nStage = nStage;
    m_run.m_lastError.nError = pFile ? pFile->GetErrorNumber() : 0;
    SetError(kCodes[nStage]);
}

void CVOBFileRepair::Run()
{
    m_run.m_stats.ResetCopy();
    m_layout.ResetStats();
    m_run.m_lastError = PellicorExtError();
    m_run.m_vRescueAreas.clear();

    Prepare();
    if (m_nRetCode.load() >= 0)
        Write();

    if (m_run.m_pSrcFile) {
        if (RescueFile *pRescue = dynamic_cast<RescueFile *>(m_run.m_pSrcFile)) {
            try {
                m_run.m_vRescueAreas = pRescue->GetAreas();
            } catch (const std::bad_alloc &) {
                // The run stands, but its list would read "nothing unread".
                if (m_run.m_lastError.nStage == PELLICOR_EXT_STAGE_NONE) {
                    m_run.m_lastError.nStage = PELLICOR_EXT_STAGE_LIST_RESCUE;
                    m_run.m_lastError.nError = ENOMEM;
                }
            }
        }
        m_run.m_pSrcFile->Close();
    }
    // Closing writes out what the stream still holds: a failure here loses
    // the end of the target.
    if (m_run.m_pDstFile && m_run.m_pDstFile->Close() != 0)
        SetFileError(PELLICOR_EXT_STAGE_CLOSE_TARGET);
    const PellicorExtObserver &observer = m_run.m_settings.observer;
    if (observer.pfnRunEnded)
        observer.pfnRunEnded(observer.pContext);
}

void CVOBFileRepair::Prepare()
{
    // A side given as the tool's own operations needs no path.
    if ((!m_pszSrcPath && !m_run.m_settings.bHasSourceOps) ||
        (!m_pszDstPath && !m_run.m_settings.bHasTargetOps && !m_run.m_settings.bDryRun)) {
        SetError(REPAIR_E_NO_PATH);
        return;
    }
    m_run.m_pSrcFile = NewFile(true);
    if (!m_run.m_pSrcFile || !m_run.m_pSrcFile->Open(m_pszSrcPath, "rb")) {
        SetFileError(PELLICOR_EXT_STAGE_OPEN_SOURCE);
        delete m_run.m_pSrcFile;
        m_run.m_pSrcFile = nullptr;
        return;
    }
    m_run.m_stats.m_llSrcSize.store(m_run.m_pSrcFile->GetSize());
    m_run.m_bCheckUnread = m_run.m_settings.bHasSourceOps && m_run.m_settings.sourceOps.pfnIsUnread != nullptr;
    if (RescueFile *pRescue = dynamic_cast<RescueFile *>(m_run.m_pSrcFile)) {
        pRescue->SetRetryWatch(&StopRequestedOf, &RetriesReached, this);
        pRescue->SetLimits(m_run.m_settings.nRescueRetries, m_run.m_settings.dRescueTimeLimit);
    }

    m_run.m_stats.m_llFirstCellPos.store(CheckFile());
    if (m_run.m_stats.m_llFirstCellPos.load() < 0) {
        // A stop or a read error that the search met stays the reason.
        SetError(REPAIR_E_NO_CELL);
        return;
    }

    if (m_run.m_settings.bDryRun)
        return;

    // "wb" empties the file it opens: never the source, whatever the path
    // says. Operations of a tool's own are its own to keep apart.
    if (!m_run.m_settings.bHasSourceOps && !m_run.m_settings.bHasTargetOps &&
        platform::PathsNameSameFile(m_pszSrcPath, m_pszDstPath)) {
        SetError(REPAIR_E_OPEN_TARGET);
        return;
    }
    m_run.m_pDstFile = NewFile(false);
    if (!m_run.m_pDstFile || !m_run.m_pDstFile->Open(m_pszDstPath, "wb")) {
        SetFileError(PELLICOR_EXT_STAGE_OPEN_TARGET);
        delete m_run.m_pDstFile;
        m_run.m_pDstFile = nullptr;
        return;
    }
    m_run.m_pDstFile->SetStreamBuffer(kTargetStreamBuffer);
}

bool CVOBFileRepair::StopRequestedOf(void *pThis)
{
    return platform::EventPoll(static_cast<CVOBFileRepair *>(pThis)->m_hStopEvent);
}

void CVOBFileRepair::RetriesReached(void *pThis, int64_t llOffset)
{
    // The polled progress moves on; the events keep their own places.
    static_cast<CVOBFileRepair *>(pThis)->UpdateProgress(llOffset);
}

void CVOBFileRepair::SetShortLoadError()
{
    if (platform::EventPoll(m_hStopEvent))
        SetError(REPAIR_E_ABORTED);
    else
        SetFileError(PELLICOR_EXT_STAGE_READ_SOURCE);
}

void CVOBFileRepair::SetRange(int32_t nLow, int32_t nHigh)
{
    CSingleLock1 lock(&m_cs);
    if (nLow < nHigh) {
        m_nRangeLow.store(nLow);
        m_nRangeHigh.store(nHigh);
    }
}

int32_t CVOBFileRepair::GetProgress()
{
    CSingleLock1 lock(&m_cs);
    int32_t nValue = m_nProgress.load();
    return nValue > 9998 ? 9999 : nValue;
}

int32_t CVOBFileRepair::GetRetCodeLocked()
{
    CSingleLock1 lock(&m_cs);
    return m_nRetCode.load();
}

int32_t CVOBFileRepair::Configure(const PellicorExtSettings &settings)
{
    CSingleLock1 lock(&m_cs);
    if (IsLive())
        return PELLICOR_EXT_E_RUN_LIVE;
    m_requested = RunSettings::From(settings);
    return PELLICOR_EXT_OK;
}

PellicorExtStats CVOBFileRepair::GetStats() const
{
    PellicorExtStats stats;
    stats.llSourceSize = m_run.m_stats.m_llSrcSize.load();
    stats.llFirstCellPos = m_run.m_stats.m_llFirstCellPos.load();
    stats.llPacksWritten = m_run.m_stats.m_llPacksWritten.load();
    stats.llBytesSkipped = m_run.m_stats.m_llBytesSkipped.load();
    stats.llDiscontinuities = m_run.m_stats.m_llDiscontinuities.load();
    stats.llCopyEnd = m_run.m_stats.m_llCopyEnd.load();
    return stats;
}

PellicorExtSalvageStats CVOBFileRepair::GetSalvageStats() const
{
    PellicorExtSalvageStats stats;
    for (int32_t nKind = 0; nKind < PELLICOR_EXT_SALVAGE_KINDS; ++nKind)
        stats.allCounts[nKind] = m_run.m_stats.m_allSalvaged[nKind].load();
    stats.llPaddingBytes = m_run.m_stats.m_llPaddingBytes.load();
    return stats;
}

void CVOBFileRepair::ReportStartFailure()
{
    m_run.Diagnostic("%s", kStartFailureLine);
}

} // namespace pellicor

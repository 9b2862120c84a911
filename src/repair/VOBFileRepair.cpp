#include "VOBFileRepair.h"

#include <cstdarg>
#include <new>

#include "../platform/Stream.h"

namespace pellicor {

// The target's stream buffer: large enough that a write system call moves
// 32 packs, small enough to stay in the second-level cache.
static const uint32_t kTargetStreamBuffer = 64 * 1024;
static const std::align_val_t kBufferAlignment = std::align_val_t(4096);

CVOBFileRepair::CVOBFileRepair(const WChar *pszSrcPath, const WChar *pszDstPath)
    : m_pszSrcPath(nullptr), m_pszDstPath(nullptr), m_pSrcFile(nullptr), m_pDstFile(nullptr), m_nRangeLow(0),
      m_nRangeHigh(100), m_nProgress(0), m_llFirstCellPos(0), m_nRetCode(REPAIR_OK), m_llReadPos(0), m_llSrcSize(0),
      m_pBuffer(nullptr), m_nBufPos(0), m_nBufLen(0), m_nBufSize(0), m_pDiagOut(stdout), m_bRescue(false),
      m_bDryRun(false), m_pObserver(nullptr), m_pRunStart(nullptr), m_nRunLen(0), m_llCopyEnd(0), m_llPacksWritten(0),
      m_llBytesSkipped(0), m_llDiscontinuities(0)
{
    if (pszSrcPath && pszDstPath) {
        m_pszSrcPath = WideDuplicate(pszSrcPath);
        m_pszDstPath = WideDuplicate(pszDstPath);
    }
    m_nBufSize = READ_BUFFER_SIZE;
    // Page-aligned: the kernel copies reads from the page cache several times
    // faster into an aligned buffer than into one 16 bytes off.
    m_pBuffer = new (kBufferAlignment, std::nothrow) uint8_t[READ_BUFFER_SIZE];
}

CVOBFileRepair::~CVOBFileRepair()
{
    Stop();
    if (m_pBuffer)
        ::operator delete[](m_pBuffer, kBufferAlignment);
    delete[] m_pszSrcPath;
    delete[] m_pszDstPath;
}

bool CVOBFileRepair::IsReady() const
{
    // Path copies are wanted only when both paths were given, and then both
    // must exist.
    bool bPathsOk = (m_pszSrcPath != nullptr) == (m_pszDstPath != nullptr);
    return m_pBuffer && bPathsOk && HasEvents();
}

FileEx *CVOBFileRepair::NewFile(bool bSource)
{
    if (!bSource || !m_bRescue.load())
        return new (std::nothrow) FileEx;
    FileEx *pInner = new (std::nothrow) FileEx;
    if (!pInner)
        return nullptr;
    FileEx *pRescue = new (std::nothrow) RescueFile(pInner);
    if (!pRescue)
        delete pInner;
    return pRescue;
}

void CVOBFileRepair::Stop()
{
    CSingleLock1 lock(&m_cs);
    RequestStop();
    WaitForRunEnd();
    // No worker runs now: either none was live or it has been waited for.
    ReleaseThread();
    delete m_pSrcFile;
    m_pSrcFile = nullptr;
    delete m_pDstFile;
    m_pDstFile = nullptr;
}

void CVOBFileRepair::StartRun()
{
    // One hold of the (re-entrant) lock from the stop to the start: another
    // thread's run started in between would have its file objects replaced,
    // never deleted, by this run.
    CSingleLock1 lock(&m_cs);
    Stop();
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

void CVOBFileRepair::Run()
{
    m_llPacksWritten.store(0);
    m_llBytesSkipped.store(0);
    m_llDiscontinuities.store(0);
    m_llCopyEnd.store(0);
    m_vUnreadable.clear();

    Prepare();
    if (m_nRetCode.load() >= 0)
        Write();

    if (m_pSrcFile) {
        if (RescueFile *pRescue = dynamic_cast<RescueFile *>(m_pSrcFile)) {
            try {
                m_vUnreadable = pRescue->GetUnreadable();
            } catch (...) {
            }
        }
        m_pSrcFile->Close();
    }
    // Closing writes out what the stream still holds: a failure here loses
    // the end of the target.
    if (m_pDstFile && m_pDstFile->Close() != 0)
        SetError(REPAIR_E_WRITE_TARGET);
}

void CVOBFileRepair::Prepare()
{
    if (!m_pszSrcPath || !m_pszDstPath) {
        SetError(REPAIR_E_NO_PATH);
        return;
    }
    m_pSrcFile = NewFile(true);
    if (!m_pSrcFile || !m_pSrcFile->Open(m_pszSrcPath, "rb")) {
        delete m_pSrcFile;
        m_pSrcFile = nullptr;
        SetError(REPAIR_E_OPEN_SOURCE);
        return;
    }
    m_llSrcSize.store(m_pSrcFile->GetSize());

    m_llFirstCellPos.store(CheckFile());
    if (m_llFirstCellPos.load() < 0) {
        // A stop or a read error that the search met stays the reason.
        SetError(REPAIR_E_NO_CELL);
        return;
    }

    if (m_bDryRun.load())
        return;

    // "wb" empties the file it opens: never the source, whatever the path
    // says.
    if (platform::PathsNameSameFile(m_pszSrcPath, m_pszDstPath)) {
        SetError(REPAIR_E_OPEN_TARGET);
        return;
    }
    m_pDstFile = NewFile(false);
    if (!m_pDstFile || !m_pDstFile->Open(m_pszDstPath, "wb")) {
        delete m_pDstFile;
        m_pDstFile = nullptr;
        SetError(REPAIR_E_OPEN_TARGET);
        return;
    }
    m_pDstFile->SetStreamBuffer(kTargetStreamBuffer);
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

RepairStats CVOBFileRepair::GetStats() const
{
    RepairStats stats;
    stats.llPacksWritten = m_llPacksWritten.load();
    stats.llBytesSkipped = m_llBytesSkipped.load();
    stats.llDiscontinuities = m_llDiscontinuities.load();
    stats.llCopyEnd = m_llCopyEnd.load();
    return stats;
}

void CVOBFileRepair::Diagnostic(const char *pszFormat, ...)
{
    std::FILE *fp = m_pDiagOut.load(std::memory_order_relaxed);
    if (!fp)
        return;
    va_list args;
    va_start(args, pszFormat);
    std::vfprintf(fp, pszFormat, args);
    va_end(args);
}

} // namespace pellicor

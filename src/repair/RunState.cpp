// SPDX-License-Identifier: Zlib
#include "RunState.h"

#include <cstdarg>
#include <cstdio>

namespace pellicor {

void RunStats::ResetCopy()
{
    m_llPacksWritten.store(0);
    m_llBytesSkipped.store(0);
    m_llDiscontinuities.store(0);
    // Each counter is zeroed on its own, so a host thread reading meanwhile may see old and new
    // counts mixed.
    for (std::atomic<int64_t> &ll : m_allSalvaged)
        ll.store(0);
    m_llPaddingBytes.store(0);
    m_llCopyEnd.store(0);
}

void RunState::CloseFiles()
{
    // Nulling each pointer after its delete lets the destructor call this again after an earlier
    // close.
    delete m_pSrcFile;
    m_pSrcFile = nullptr;
    delete m_pDstFile;
    m_pDstFile = nullptr;
}

void RunState::Diagnostic(const char *pszFormat, ...)
{
    const PellicorExtDiagnosticFn pfnLine = m_settings.pfnDiagnostic;
    // A silent run leaves here, before any formatting is done.
    if (!pfnLine)
        return;
    // Every line the engine prints is far shorter.
    char szLine[256];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szLine, sizeof szLine, pszFormat, args);
    va_end(args);
    pfnLine(m_settings.pDiagnosticContext, szLine);
}

} // namespace pellicor

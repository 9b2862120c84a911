// SPDX-License-Identifier: Zlib
#include "platform/OutputFile.h"

#include <windows.h>

#include "HandleInfo.h"
#include "Wide.h"

namespace pellicor {
namespace cli {

int OutputFile::Create(const std::string &strPath)
{
    Close();
    const HANDLE hFile = CreateFileW(WidePath(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_nHandle = reinterpret_cast<intptr_t>(hFile);
    return 0;
}

uint32_t OutputFile::Write(const void *pBuf, uint32_t nLen, int *pnError)
{
    const char *p = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        DWORD n = 0;
        if (!WriteFile(AsHandle(m_nHandle), p + nDone, nLen - nDone, &n, nullptr)) {
            *pnError = int(GetLastError());
            break;
        }
        if (n == 0) {
            *pnError = ERROR_WRITE_FAULT; // a write that takes nothing would take nothing forever
            break;
        }
        nDone += n;
    }
    return nDone;
}

// Windows has no copy between two open files that keeps the target's
// position: the caller writes.
uint32_t OutputFile::CopyFrom(const InputFile &, int64_t, uint32_t, int *pnError)
{
    *pnError = 0;
    return 0;
}

void OutputFile::Reserve(int64_t, const InputFile *)
{
    // Not asked of NTFS yet: whether it gives back an allocation past the
    // end at close is not something the tests under Wine can tell.
}

int OutputFile::Sync()
{
    return m_nHandle != -1 && !FlushFileBuffers(reinterpret_cast<HANDLE>(m_nHandle)) ? int(GetLastError()) : 0;
}

int OutputFile::Close()
{
    if (m_nHandle == -1)
        return 0;
    const BOOL bClosed = CloseHandle(AsHandle(m_nHandle));
    m_nHandle = -1;
    return bClosed ? 0 : int(GetLastError());
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "platform/InputFile.h"

#include <windows.h>

#include "HandleInfo.h"
#include "ReadFully.h"
#include "Wide.h"

namespace pellicor {
namespace cli {

int InputFile::Open(const std::string &strPath)
{
    Close();
    const std::wstring strWide = WidePath(strPath);
    // Others keep every right they have over the file while it is read.
    const DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE hFile = CreateFileW(strWide.c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder opens only with backup semantics: opened so, it is told
        // as a folder, not as one the user may not read.
        const DWORD nAttributes = GetFileAttributesW(strWide.c_str());
        if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY))
            hFile = CreateFileW(strWide.c_str(), GENERIC_READ, nShare, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        else
            SetLastError(ERROR_ACCESS_DENIED);
    }
    if (hFile == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    m_nHandle = reinterpret_cast<intptr_t>(hFile);
    return 0;
}

int InputFile::Examine(PathInfo &info) const
{
    return HandleInfo(AsHandle(m_nHandle), info);
}

uint32_t InputFile::ReadAt(void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError) const
{
    return os::ReadFullyAt(AsHandle(m_nHandle), pBuf, nLen, llOffset, pnError);
}

int64_t InputFile::End() const
{
    LARGE_INTEGER llSize;
    return GetFileSizeEx(AsHandle(m_nHandle), &llSize) ? int64_t(llSize.QuadPart) : -1;
}

void InputFile::Close()
{
    if (m_nHandle != -1)
        CloseHandle(AsHandle(m_nHandle));
    m_nHandle = -1;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "PathKind.h"

#include <windows.h>

#include "DrivePath.h"
#include "Wide.h"

namespace pellicor {
namespace disc {

// Answers what a path names, its size and a folder's contents through Win32 calls. KindOfPath and
// DiscLibraryPath ask DriveDevicePath first: a non-empty result is a drive's device path and
// replaces the one given. KindOfPath and NamesInFolder return 0 or the Win32 error code.
const char PATH_SEPARATORS[] = "\\/";

// On failure eKind and *pllSize keep their old values; pllSize may be null.
int KindOfPath(const std::string &strPath, PathKind &eKind, int64_t *pllSize)
{
    const std::string strDevice = DriveDevicePath(strPath);
    if (!strDevice.empty()) {
        // Opened for no access at all: asks whether the drive is there
        // without waiting for a disc to spin up.
        const HANDLE h = CreateFileW(WideFromUtf8(strDevice).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return int(GetLastError());
        CloseHandle(h);
        eKind = PATH_DEVICE;
        if (pllSize)
            *pllSize = 0;
        return 0;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WideFromUtf8(strPath).c_str(), GetFileExInfoStandard, &data))
        return int(GetLastError());
    eKind = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? PATH_FOLDER
            : data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE  ? PATH_OTHER
                                                             : PATH_FILE;
    // The high half is widened before the shift, as shifting a 32-bit DWORD by 32 is undefined:
    // high 1 and low 5 give 4294967301.
    if (pllSize)
        *pllSize = int64_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    return 0;
}

int NamesInFolder(const std::string &strFolder, std::vector<std::string> &vNames)
{
    vNames.clear();
    WIN32_FIND_DATAW data;
    const HANDLE h = FindFirstFileW(WideFromUtf8(JoinPath(strFolder, "*")).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD nErr = GetLastError();
        // The root of an empty drive has no . or .. entry, so no match there means an empty list,
        // not an error.
        return nErr == ERROR_FILE_NOT_FOUND ? 0 : int(nErr);
    }
    do {
        const std::string strName = Utf8FromWide(data.cFileName);
        if (strName != "." && strName != "..")
            vNames.push_back(strName);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return 0;
}

std::string JoinPath(const std::string &strFolder, const std::string &strName)
{
    // An empty folder gets no separator, which would turn a relative name into one at the drive's
    // root.
    if (strFolder.empty() || strFolder.back() == '\\' || strFolder.back() == '/')
        return strFolder + strName;
    return strFolder + "\\" + strName;
}

int ReadFailedError()
{
    return ERROR_READ_FAULT;
}

std::string DiscLibraryPath(const std::string &strPath)
{
    const std::string strDevice = DriveDevicePath(strPath);
    return strDevice.empty() ? strPath : strDevice;
}

} // namespace disc
} // namespace pellicor

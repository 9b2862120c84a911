// SPDX-License-Identifier: Zlib
#include "platform/FileSystem.h"

#include <windows.h>

#include "HandleInfo.h"
#include "PathText.h"
#include "Wide.h"

namespace pellicor {
namespace cli {

static const wchar_t kNameChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
// The longest name of one part of a path, in UTF-16 units, on NTFS, FAT
// with long names, exFAT and ReFS alike.
static const size_t kLongestName = 255;

// The UTF-16 length of the last part of strPath.
static size_t LastNameLength(const std::string &strPath)
{
    const size_t nSep = strPath.find_last_of("/\\");
    return Utf8ToUtf16(strPath.substr(nSep == std::string::npos ? 0 : nSep + 1)).size();
}

int HandleInfo(HANDLE hFile, PathInfo &info)
{
    BY_HANDLE_FILE_INFORMATION fi;
    if (!GetFileInformationByHandle(hFile, &fi))
        return int(GetLastError());
    info.bFolder = (fi.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const DWORD nType = GetFileType(hFile);
    info.bRegular = !info.bFolder && nType == FILE_TYPE_DISK;
    info.pszReadOnce = nType == FILE_TYPE_PIPE ? "a pipe" : nType == FILE_TYPE_CHAR ? "a character device" : nullptr;
    info.llSize = int64_t((uint64_t(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow);
    info.llModified = int64_t((uint64_t(fi.ftLastWriteTime.dwHighDateTime) << 32) | fi.ftLastWriteTime.dwLowDateTime);
    info.id.llVolume = fi.dwVolumeSerialNumber;
    info.id.llIndex = (uint64_t(fi.nFileIndexHigh) << 32) | fi.nFileIndexLow;
    return 0;
}

int Examine(const std::string &strPath, PathInfo &info)
{
    // Backup semantics open folders too; no data is read, so nobody's
    // sharing is in the way.
    const HANDLE hFile = CreateFileW(WidePath(strPath).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    const int nErr = HandleInfo(hFile, info);
    CloseHandle(hFile);
    return nErr;
}

int ExamineFolder(const std::string &strPath)
{
    const DWORD nAttributes = GetFileAttributesW(WidePath(strPath).c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES)
        return int(GetLastError());
    return nAttributes & FILE_ATTRIBUTE_DIRECTORY ? 0 : ERROR_DIRECTORY;
}

int MakeFolder(const std::string &strPath)
{
    return CreateDirectoryW(WidePath(strPath).c_str(), nullptr) ? 0 : int(GetLastError());
}

std::string ResolvedPath(const std::string &strPath)
{
    // Backup semantics open a folder as well as a file; no access is asked.
    const HANDLE h = CreateFileW(WidePath(strPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::wstring strFinal(32768, L'\0');
    const DWORD nLen = GetFinalPathNameByHandleW(h, &strFinal[0], DWORD(strFinal.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (nLen == 0 || nLen >= strFinal.size())
        return std::string();
    return Utf8FromWide(strFinal.data(), nLen);
}

int MakeUniqueFolder(const std::string &strPrefix, std::string &strFolder)
{
    // Names in lower case and digits: the file system may ignore case. A
    // taken name costs one more try.
    // Told before the file system is asked: some (and Wine) answer a name
    // that is too long as one that does not exist.
    if (LastNameLength(strPrefix) + 6 > kLongestName)
        return ERROR_FILENAME_EXCED_RANGE;
    LARGE_INTEGER llCounter;
    QueryPerformanceCounter(&llCounter);
    uint64_t llState = uint64_t(llCounter.QuadPart) ^ (uint64_t(GetCurrentProcessId()) << 32) ^ GetTickCount();
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::string strName = strPrefix;
        for (int i = 0; i < 6; ++i) {
            llState = llState * 6364136223846793005ULL + 1442695040888963407ULL;
            strName += char(kNameChars[(llState >> 33) % 36]);
        }
        const std::wstring strWide = WidePath(strName);
        if (CreateDirectoryW(strWide.c_str(), nullptr)) {
            // The leading dot hides it on POSIX; here an attribute does.
            SetFileAttributesW(strWide.c_str(), FILE_ATTRIBUTE_HIDDEN);
            strFolder = strName;
            return 0;
        }
        const DWORD nErr = GetLastError();
        if (nErr != ERROR_ALREADY_EXISTS)
            return int(nErr);
    }
    return ERROR_ALREADY_EXISTS;
}

bool IsNameTooLong(int nError)
{
    // NTFS tells a name longer than 255 characters as an invalid one.
    return nError == ERROR_FILENAME_EXCED_RANGE || nError == ERROR_INVALID_NAME;
}

int CutFile(const std::string &strPath, int64_t llSize)
{
    const HANDLE hFile = CreateFileW(WidePath(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    LARGE_INTEGER llPos;
    llPos.QuadPart = llSize;
    int nErr = 0;
    if (!SetFilePointerEx(hFile, llPos, nullptr, FILE_BEGIN) || !SetEndOfFile(hFile))
        nErr = int(GetLastError());
    if (!CloseHandle(hFile) && nErr == 0)
        nErr = int(GetLastError());
    return nErr;
}

int MoveIntoPlace(const std::string &strFrom, const std::string &strTo, bool bReplace, bool &bTaken)
{
    bTaken = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is
    // taken, atomically: an existing file is never replaced, even by a race.
    const DWORD nFlags = MOVEFILE_WRITE_THROUGH | (bReplace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(WidePath(strFrom).c_str(), WidePath(strTo).c_str(), nFlags))
        return 0;
    const DWORD nErr = GetLastError();
    bTaken = !bReplace && (nErr == ERROR_ALREADY_EXISTS || nErr == ERROR_FILE_EXISTS);
    return int(nErr);
}

void RemoveFile(const std::string &strPath)
{
    DeleteFileW(WidePath(strPath).c_str());
}

void RemoveFolder(const std::string &strPath)
{
    RemoveDirectoryW(WidePath(strPath).c_str());
}

// MoveFileExW with MOVEFILE_WRITE_THROUGH has already put the new entry on
// the disk.
int SyncFolder(const std::string &)
{
    return 0;
}

// A new file inherits its folder's access list, as the old one did.
void CopyAccess(const std::string &, const std::string &) {}

// Windows links are rare in what this command is given, and MoveFileExW
// replaces a link itself: nothing to tell apart.
BrokenLink BrokenLinkAt(const std::string &)
{
    return LINK_NOT_BROKEN;
}

// A folder of a run that was killed stays; nothing tells it from a live
// one here yet.
intptr_t HoldFolder(const std::string &)
{
    return -1;
}

void ReleaseFolder(intptr_t) {}

bool IsAbandoned(const std::string &)
{
    return false;
}

std::vector<std::string> NamesStartingWith(const std::string &, const std::string &)
{
    return std::vector<std::string>();
}

} // namespace cli
} // namespace pellicor

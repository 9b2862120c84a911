// SPDX-License-Identifier: Zlib
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "StatInfo.h"

namespace pellicor {
namespace cli {

// Each function makes one or a few system calls on a path and hands failure back in its result:
// errno from those that return an error number, an empty value, false or -1 from others. None
// throws for a failed call or keeps state between calls. The one tie that outlasts a call is the
// folder lock: HoldFolder takes it, ReleaseFolder drops it, and IsAbandoned tests for it by trying
// to take it as well.
int Examine(const std::string &strPath, PathInfo &info)
{
    struct stat st;
    if (stat(strPath.c_str(), &st) != 0)
        return errno;
    info = StatInfo(st);
    return 0;
}

int ExamineFolder(const std::string &strPath)
{
    struct stat st;
    if (stat(strPath.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int MakeFolder(const std::string &strPath)
{
    // The process's umask narrows 0777. A name that already exists fails with EEXIST, even if it
    // is a folder.
    return mkdir(strPath.c_str(), 0777) == 0 ? 0 : errno;
}

std::string ResolvedPath(const std::string &strPath)
{
    // Given a null buffer, realpath allocates the result with malloc, hence the free once it is
    // copied.
    char *psz = realpath(strPath.c_str(), nullptr);
    if (!psz)
        return std::string();
    const std::string s = psz;
    std::free(psz);
    return s;
}

int MakeUniqueFolder(const std::string &strPrefix, std::string &strFolder)
{
    // mkdtemp overwrites the six X's in place, so it needs a writable string of our own; strFolder
    // is set only on success.
    std::string strTemplate = strPrefix + "XXXXXX";
    if (!mkdtemp(&strTemplate[0]))
        return errno;
    strFolder = strTemplate;
    return 0;
}

bool IsNameTooLong(int nError)
{
    return nError == ENAMETOOLONG;
}

int CutFile(const std::string &strPath, int64_t llSize)
{
    return truncate(strPath.c_str(), off_t(llSize)) != 0 ? errno : 0;
}

int MoveIntoPlace(const std::string &strFrom, const std::string &strTo, bool bReplace, bool &bTaken)
{
    bTaken = false;
    if (bReplace)
        return rename(strFrom.c_str(), strTo.c_str()) != 0 ? errno : 0;
    // A link fails if the name is taken: an existing file is never
    // replaced, even by a race.
    if (link(strFrom.c_str(), strTo.c_str()) == 0) {
        // Both names now lead to the same file, and dropping the old one completes the move.
        unlink(strFrom.c_str());
        return 0;
    }
    const int nErr = errno;
    if (nErr == EEXIST) {
        bTaken = true;
        return nErr;
    }
    // File systems without hard links: rename, after one more look.
    struct stat st;
    if (stat(strTo.c_str(), &st) == 0) {
        bTaken = true;
        return EEXIST;
    }
    return rename(strFrom.c_str(), strTo.c_str()) != 0 ? errno : 0;
}

void RemoveFile(const std::string &strPath)
{
    unlink(strPath.c_str());
}

void RemoveFolder(const std::string &strPath)
{
    rmdir(strPath.c_str());
}

int SyncFolder(const std::string &strFolder)
{
    const int nFd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return errno;
    // The error number is taken before close, which could overwrite errno.
    const int nErr = fsync(nFd) != 0 ? errno : 0;
    close(nFd);
    return nErr;
}

void CopyAccess(const std::string &strFrom, const std::string &strTo)
{
    struct stat st;
    if (stat(strFrom.c_str(), &st) != 0)
        return;
    // The owner first: a change of owner clears the set-id bits, which the
    // mode then restores where they were.
    if (chown(strTo.c_str(), st.st_uid, st.st_gid) != 0) {
        // Not this user's to give away: the new file stays the user's own.
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644.
    chmod(strTo.c_str(), st.st_mode & 07777);
}

BrokenLink BrokenLinkAt(const std::string &strPath)
{
    struct stat st;
    // lstat looks at the link itself and stat follows it. stat must come last, since the next line
    // reads the errno it left.
    if (lstat(strPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || stat(strPath.c_str(), &st) == 0)
        return LINK_NOT_BROKEN;
    return errno == ELOOP ? LINK_IN_A_LOOP : LINK_TO_NOTHING;
}

intptr_t HoldFolder(const std::string &strFolder)
{
    const int nFd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return -1;
    // The lock lasts while this descriptor stays open, so it is returned rather than closed.
    // LOCK_NB fails at once instead of waiting for another holder.
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        close(nFd);
        return -1;
    }
    return nFd;
}

void ReleaseFolder(intptr_t nHold)
{
    if (nHold >= 0)
        close(int(nHold)); // and with it the lock
}

// A folder that cannot be opened counts as held. The trial lock goes with the close, so the answer
// holds only for that moment.
bool IsAbandoned(const std::string &strFolder)
{
    const int nFd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return false;
    const bool bFree = flock(nFd, LOCK_EX | LOCK_NB) == 0;
    close(nFd);
    return bFree;
}

std::vector<std::string> NamesStartingWith(const std::string &strFolder, const std::string &strPrefix)
{
    std::vector<std::string> v;
    DIR *pDir = opendir(strFolder.c_str());
    if (!pDir)
        return v;
    // A name shorter than the prefix simply compares unequal.
    while (const struct dirent *pEntry = readdir(pDir))
        if (std::string(pEntry->d_name).compare(0, strPrefix.size(), strPrefix) == 0)
            v.push_back(pEntry->d_name);
    closedir(pDir);
    return v;
}

} // namespace cli
} // namespace pellicor

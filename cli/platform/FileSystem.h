/* SPDX-License-Identifier: Zlib */
// What the command asks of the file system by name: what a path leads to,
// and the few changes that put a repair's target in place. Error numbers
// are the OS's (errno on POSIX, GetLastError on Windows); ErrorText tells
// them.
#ifndef PELLICOR_CLI_PLATFORM_FILESYSTEM_H
#define PELLICOR_CLI_PLATFORM_FILESYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace cli {

// The file a name leads to, however it is spelt: the device and inode on
// POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
    uint64_t llVolume;
    uint64_t llIndex;
};

inline bool operator==(const FileIdentity &a, const FileIdentity &b)
{
    return a.llVolume == b.llVolume && a.llIndex == b.llIndex;
}

struct PathInfo {
    bool bFolder;
    bool bRegular; // an ordinary file, whose status holds its length
    // What the file is when it can be read only once ("a pipe", "a
    // character device", "a socket"); NULL for files and block devices.
    const char *pszReadOnce;
    int64_t llSize;
    int64_t llModified; // the last write's time, in the system's own units
    FileIdentity id;
};

// What strPath leads to, links followed: 0, or the error number.
int Examine(const std::string &strPath, PathInfo &info);
// 0 when strPath is a folder, else the error number; something other than
// a folder gives the one ErrorText tells as "not a directory".
int ExamineFolder(const std::string &strPath);
// Makes the folder strPath: 0, or the error number.
int MakeFolder(const std::string &strPath);
// strPath with every link and dot resolved, or empty when it cannot be:
// two names of one folder resolve alike.
std::string ResolvedPath(const std::string &strPath);
// Makes a new folder named strPrefix and six random characters (on POSIX
// one only this user may enter): 0 with its name in strFolder, or the
// error number.
int MakeUniqueFolder(const std::string &strPrefix, std::string &strFolder);
// True when nError says that a name was too long for its file system.
bool IsNameTooLong(int nError);
// Cuts the file to llSize bytes: 0, or the error number.
int CutFile(const std::string &strPath, int64_t llSize);
// Gives the file strFrom the name strTo: 0, or the error number. Without
// bReplace an existing strTo is never replaced, even by a race: bTaken
// then tells that the name was taken.
int MoveIntoPlace(const std::string &strFrom, const std::string &strTo, bool bReplace, bool &bTaken);
void RemoveFile(const std::string &strPath);
// After a name in strFolder was replaced: asks the file system to put the
// folder's new entry on the disk. 0, or the error number.
int SyncFolder(const std::string &strFolder);
// Gives strTo the access rights (and, where the user may, the owner) of
// strFrom, the file it is about to replace. Best effort.
void CopyAccess(const std::string &strFrom, const std::string &strTo);
// What a symbolic link at strPath leads to when it cannot be followed.
enum BrokenLink {
    LINK_NOT_BROKEN, // no link, or one that leads to something
    LINK_TO_NOTHING,
    LINK_IN_A_LOOP, // links that lead back to themselves
};
BrokenLink BrokenLinkAt(const std::string &strPath);
// Holds strFolder, a private temporary folder, for as long as this process
// lives: a lock the system lets go of when the process ends, however it
// ends. The handle, or -1 where nothing can be held.
intptr_t HoldFolder(const std::string &strFolder);
void ReleaseFolder(intptr_t nHold);
// True when nobody holds strFolder: the process that made it is gone.
bool IsAbandoned(const std::string &strFolder);
// The names in strFolder that begin with strPrefix.
std::vector<std::string> NamesStartingWith(const std::string &strFolder, const std::string &strPrefix);
void RemoveFolder(const std::string &strPath);

} // namespace cli
} // namespace pellicor

#endif

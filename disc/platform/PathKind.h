/* SPDX-License-Identifier: Zlib */
// What the disc component asks of the file system by name: what a path
// leads to, and the names a folder holds. Error numbers are the OS's (errno
// on POSIX, GetLastError on Windows); ErrorText tells them.
#ifndef PELLICOR_DISC_PLATFORM_PATHKIND_H
#define PELLICOR_DISC_PLATFORM_PATHKIND_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

enum PathKind {
    PATH_FOLDER,
    PATH_FILE,   // a regular file
    PATH_DEVICE, // a block device; on Windows a drive, D: or \\.\D:
    PATH_OTHER,  // a pipe, a character device, a socket
};

// What strPath leads to, links followed: 0 with eKind set (and for a file
// *pllSize, its length), or the error number.
int KindOfPath(const std::string &strPath, PathKind &eKind, int64_t *pllSize = nullptr);
// The names strFolder holds, "." and ".." left out, in UTF-8: 0, or the
// error number.
int NamesInFolder(const std::string &strFolder, std::vector<std::string> &vNames);
// The characters that end a folder's name in a path.
extern const char PATH_SEPARATORS[];
// strFolder and strName as one path.
std::string JoinPath(const std::string &strFolder, const std::string &strName);
// The path as the disc library is to be given it: on Windows a drive as
// its device, "\\.\D:", for the library takes "D:" for a folder.
std::string DiscLibraryPath(const std::string &strPath);
// The error number the engine is given for a read the disc library failed
// without a reason: the OS's input/output error.
int ReadFailedError();

} // namespace disc
} // namespace pellicor

#endif

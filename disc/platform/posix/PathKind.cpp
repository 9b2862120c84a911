// SPDX-License-Identifier: Zlib
#include "PathKind.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "ModeKind.h"

namespace pellicor {
namespace disc {

// Tells what paths lead to, lists folders and joins names, by POSIX rules. The functions keep no
// state between calls, and the two that ask the file system return errno on failure.
const char PATH_SEPARATORS[] = "/";

int KindOfPath(const std::string &strPath, PathKind &eKind, int64_t *pllSize)
{
    struct stat st;
    if (stat(strPath.c_str(), &st) != 0)
        return errno;
    eKind = KindOfMode(st.st_mode);
    if (pllSize)
        *pllSize = int64_t(st.st_size);
    return 0;
}

int NamesInFolder(const std::string &strFolder, std::vector<std::string> &vNames)
{
    vNames.clear();
    DIR *pDir = opendir(strFolder.c_str());
    if (!pDir)
        return errno;
    while (struct dirent *pEntry = readdir(pDir)) {
        // Copied at once, since the next readdir may overwrite the entry.
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..")
            vNames.push_back(strName);
    }
    closedir(pDir);
    return 0;
}

std::string JoinPath(const std::string &strFolder, const std::string &strName)
{
    // "/a" and "/a/" both give "/a/b" for the name "b"; an empty folder gives the bare name.
    return strFolder.empty() || strFolder.back() == '/' ? strFolder + strName : strFolder + "/" + strName;
}

std::string DiscLibraryPath(const std::string &strPath)
{
    return strPath;
}

int ReadFailedError()
{
    return EIO;
}

} // namespace disc
} // namespace pellicor

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "StatInfo.h"

namespace pellicor {
namespace cli {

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

int MakeUniqueFolder(const std::string &strPrefix, std::string &strFolder)
{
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

} // namespace cli
} // namespace pellicor

#include "TargetFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "PathText.h"

namespace pellicor {
namespace cli {

static const off_t kPackSize = 2048;

CTargetFile::~CTargetFile()
{
    Discard();
}

int CTargetFile::Create(const struct stat &stSource, const std::string &strSourceName, std::string &strMessage)
{
    const std::string strName = Printable(m_strPath);
    if (!IsValidUtf8(m_strPath)) {
        strMessage = strName + ": the target name is not valid UTF-8, and the repair engine takes only names it can "
                               "convert to UTF-16; choose another name";
        return EXIT_TARGET;
    }
    struct stat st;
    if (stat(m_strPath.c_str(), &st) == 0) {
        if (st.st_dev == stSource.st_dev && st.st_ino == stSource.st_ino) {
            strMessage = "refusing to write " + strName + ": it is the source " + Printable(strSourceName) +
                         " itself, and writing it would destroy it; choose another target";
            return EXIT_TARGET;
        }
        if (S_ISDIR(st.st_mode)) {
            strMessage = "cannot write " + strName + ": it is a directory; use -o DIR to write into a folder";
            return EXIT_TARGET;
        }
        if (!m_bForce) {
            strMessage = strName + " exists; use --force to overwrite it";
            return EXIT_TARGET;
        }
    }

    std::string strTemplate = DirName(m_strPath) + "/." + BaseName(m_strPath) + ".pellicor-XXXXXX";
    const char *pszDir = mkdtemp(&strTemplate[0]);
    if (!pszDir && errno == ENAMETOOLONG) {
        // A name near the length limit leaves no room for the decoration.
        strTemplate = DirName(m_strPath) + "/.pellicor-XXXXXX";
        pszDir = mkdtemp(&strTemplate[0]);
    }
    if (!pszDir) {
        const int nErr = errno;
        strMessage = "cannot open target " + strName + " for writing: " + ErrnoText(nErr);
        return EXIT_TARGET;
    }
    m_strTempDir = strTemplate;
    // No dot after the folder's: the engine must never take the file for
    // a disc-image member, whatever the target is called.
    m_strTemp = m_strTempDir + "/target-part";
    return EXIT_OK;
}

void CTargetFile::RemoveTempDir()
{
    if (!m_strTempDir.empty()) {
        rmdir(m_strTempDir.c_str());
        m_strTempDir.clear();
    }
}

int CTargetFile::Commit(bool bWholePacks, std::string &strMessage, long long *pllSize)
{
    const std::string strName = Printable(m_strPath);
    struct stat stTemp;
    if (stat(m_strTemp.c_str(), &stTemp) != 0)
        stTemp.st_size = 0;
    if (bWholePacks && stTemp.st_size % kPackSize != 0) {
        stTemp.st_size -= stTemp.st_size % kPackSize;
        if (truncate(m_strTemp.c_str(), stTemp.st_size) != 0) {
            const int nErr = errno;
            strMessage = "cannot cut " + strName + " to whole packs: " + ErrnoText(nErr);
            return EXIT_WRITE;
        }
    }
    if (pllSize)
        *pllSize = static_cast<long long>(stTemp.st_size);
    if (m_bForce) {
        if (rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
            const int nErr = errno;
            strMessage = "cannot move the result into place as " + strName + ": " + ErrnoText(nErr);
            return EXIT_TARGET;
        }
    } else {
        // A link fails if the name was taken meanwhile: an existing file is
        // never replaced without --force, even by a race.
        if (link(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
            const int nErr = errno;
            if (nErr == EEXIST) {
                strMessage = strName + " appeared while the repair ran; use --force to overwrite it";
                return EXIT_TARGET;
            }
            // File systems without hard links: rename, after one more look.
            struct stat st;
            if (stat(m_strPath.c_str(), &st) == 0) {
                strMessage = strName + " appeared while the repair ran; use --force to overwrite it";
                return EXIT_TARGET;
            }
            if (rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
                const int nErr2 = errno;
                strMessage = "cannot move the result into place as " + strName + ": " + ErrnoText(nErr2);
                return EXIT_TARGET;
            }
            m_strTemp.clear();
            RemoveTempDir();
            return EXIT_OK;
        }
        unlink(m_strTemp.c_str());
    }
    m_strTemp.clear();
    RemoveTempDir();
    return EXIT_OK;
}

void CTargetFile::Discard()
{
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
    RemoveTempDir();
}

} // namespace cli
} // namespace pellicor

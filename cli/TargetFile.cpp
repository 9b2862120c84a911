/*
 * Writes the result under a temporary name in a folder of its own beside the target, and gives it
 * the final name only on Commit. Create checks the target name and makes the folder, the
 * operations from Ops then open, write and close the file inside it, and Commit or Discard ends
 * the work. m_strTemp, m_strTempDir and m_nFd record what is still to be cleaned up; each is reset
 * once its resource is gone. The destructor discards whatever was not committed, so a run that is
 * abandoned leaves an existing target as it was.
 */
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

TargetFile::~TargetFile()
{
    Discard();
}

// Only checks and prepares: no file is made yet, neither under the final name nor in the folder.
int TargetFile::Create(const struct stat &stSource, const std::string &strSourceName, std::string &strMessage)
{
    const std::string strName = Printable(m_strPath);
    if (!IsValidUtf8(m_strPath)) {
        strMessage = strName + ": the target name is not valid UTF-8, and the repair engine takes only names it can "
                               "convert to UTF-16; choose another name";
        return EXIT_TARGET;
    }
    struct stat st;
    if (stat(m_strPath.c_str(), &st) == 0) {
        // Device and inode identify the file itself, so a hard link or symbolic link to the source
        // is caught too. This comes before the m_bForce test, so --force can't override it.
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

    // The folder shares the target's directory so that the later link or rename stays within one
    // file system. For "/a/out.vob" the template is "/a/.out.vob.pellicor-XXXXXX"; mkdtemp
    // replaces the X's in the string itself and opens the folder to its owner only.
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
    // Set only once the folder exists, so Discard never removes one that was not made.
    m_strTempDir = strTemplate;
    m_strTemp = m_strTempDir + "/target-part";
    return EXIT_OK;
}

// The operations carry a bare pointer to this object, which must stay in place until the engine
// has finished with them.
PellicorExtTarget TargetFile::Ops()
{
    PellicorExtTarget ops = {};
    ops.pContext = this;
    ops.pfnOpen = &TargetFile::OpenTemp;
    ops.pfnWrite = &TargetFile::WriteTemp;
    ops.pfnClose = &TargetFile::CloseTemp;
    return ops;
}

int TargetFile::OpenTemp(void *pThis)
{
    TargetFile *pTarget = static_cast<TargetFile *>(pThis);
    // Nobody else can reach the private folder: the name is new.
    pTarget->m_nFd = open(pTarget->m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return pTarget->m_nFd < 0 ? errno : 0;
}

// write may take fewer bytes than asked, so the loop goes on from nDone. On an error the count of
// bytes already written is returned along with the error number.
uint32_t TargetFile::WriteTemp(void *pThis, const void *pBuf, uint32_t nLen, int *pnError)
{
    const int nFd = static_cast<TargetFile *>(pThis)->m_nFd;
    const char *p = static_cast<const char *>(pBuf);
    uint32_t nDone = 0;
    *pnError = 0;
    while (nDone < nLen) {
        const ssize_t n = write(nFd, p + nDone, nLen - nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pnError = errno;
            break;
        }
        nDone += uint32_t(n);
    }
    return nDone;
}

int TargetFile::CloseTemp(void *pThis)
{
    TargetFile *pTarget = static_cast<TargetFile *>(pThis);
    const int nResult = close(pTarget->m_nFd);
    // Reset even when close failed, or Discard would close the same number again, which might by
    // then belong to another file.
    pTarget->m_nFd = -1;
    return nResult != 0 && errno != EINTR ? errno : 0;
}

// rmdir removes only an empty folder, so the temporary file must be moved or unlinked first.
void TargetFile::RemoveTempDir()
{
    if (!m_strTempDir.empty()) {
        rmdir(m_strTempDir.c_str());
        m_strTempDir.clear();
    }
}

// On failure the temporary file and folder are left for Discard to remove.
int TargetFile::Commit(bool bWholePacks, std::string &strMessage, long long *pllSize)
{
    const std::string strName = Printable(m_strPath);
    struct stat stTemp;
    if (stat(m_strTemp.c_str(), &stTemp) != 0)
        stTemp.st_size = 0;
    if (bWholePacks && stTemp.st_size % kPackSize != 0) {
        // Drops the incomplete last pack: 5000 bytes leave a remainder of 904 and are cut to 4096.
        stTemp.st_size -= stTemp.st_size % kPackSize;
        if (truncate(m_strTemp.c_str(), stTemp.st_size) != 0) {
            const int nErr = errno;
            strMessage = "cannot cut " + strName + " to whole packs: " + ErrnoText(nErr);
            return EXIT_WRITE;
        }
    }
    // Set before the move, so the caller has the size even if the move fails.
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
            // The rename already took the temporary name away, so unlike the link path there is
            // nothing to unlink.
            m_strTemp.clear();
            RemoveTempDir();
            return EXIT_OK;
        }
        // After the link the data has two names; removing this one leaves the target.
        unlink(m_strTemp.c_str());
    }
    m_strTemp.clear();
    RemoveTempDir();
    return EXIT_OK;
}

// The order matters: close, unlink, then remove the emptied folder. After a Commit that succeeded,
// or a second call, there is nothing left to do.
void TargetFile::Discard()
{
    if (m_nFd >= 0) {
        close(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
    RemoveTempDir();
}

} // namespace cli
} // namespace pellicor

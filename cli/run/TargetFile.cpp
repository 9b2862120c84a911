// SPDX-License-Identifier: Zlib
#include "TargetFile.h"

#include <cstdio>

#include "ExitStatus.h"
#include "PathText.h"
#include "platform/ErrorText.h"

namespace pellicor {
namespace cli {

// Writes the engine's output to a temporary file in a private folder beside the target, which gets
// the target's name only on success. Create checks the target and makes the folder, Ops hands out
// the operations that fill the file, and then Commit moves it into place or Discard deletes it.
// m_strTemp and m_strTempDir name what is still to be removed, and m_bReplacing carries from
// Create to the later steps that an existing file is being replaced. Writes pass through m_behind,
// which is drained before m_file is copied into, synced or closed.
static const int64_t kPackSize = 2048;

TargetFile::~TargetFile()
{
    // After a successful Commit this finds both names empty and removes nothing. Called from a
    // destructor, it is this class's Discard that runs, even for a derived object.
    Discard();
}

int TargetFile::Create(const FileIdentity &idSource, const std::string &strSourceName, std::string &strMessage)
{
    const std::string strName = Printable(m_strPath);
    // A link to nothing would be found only at the end, when the name is
    // to be taken.
    const BrokenLink eLink = m_bForce ? LINK_NOT_BROKEN : BrokenLinkAt(m_strPath);
    if (eLink != LINK_NOT_BROKEN) {
        strMessage = strName + " exists (a symbolic link " +
                     (eLink == LINK_IN_A_LOOP ? "in a loop of links" : "to nothing") +
                     "); use --force to replace the link";
        return EXIT_TARGET;
    }
    PathInfo info;
    m_bReplacing = false;
    if (Examine(m_strPath, info) == 0) {
        // Compared by identity and before m_bForce is looked at, so another name for the source is
        // refused even with --force.
        if (info.id == idSource) {
            strMessage = "refusing to write " + strName + ": it is the source " + Printable(strSourceName) +
                         " itself, and writing it would destroy it; choose another target";
            return EXIT_TARGET;
        }
        if (info.bFolder) {
            strMessage = "cannot write " + strName + ": it is a directory; use -o DIR to write into a folder";
            return EXIT_TARGET;
        }
        if (!m_bForce) {
            strMessage = strName + " exists; use --force to overwrite it";
            return EXIT_TARGET;
        }
        m_bReplacing = true;
    }

    const std::string strDir = DirName(m_strPath);
    if (ExamineFolder(strDir) != 0) {
        strMessage =
            "cannot open target " + strName + " for writing: the folder " + Printable(strDir) + " does not exist";
        return EXIT_TARGET;
    }
    // Done before this run has a folder of its own, which the prefix would match too.
    RemoveAbandoned(strDir, "." + BaseName(m_strPath) + ".pellicor-");
    // For DIR/a.vob the folder's name begins DIR/.a.vob.pellicor-. It lies beside the target so
    // that the final move stays within one folder tree and need not carry the data elsewhere.
    int nErr = MakeUniqueFolder(strDir + "/." + BaseName(m_strPath) + ".pellicor-", m_strTempDir);
    if (nErr != 0 && IsNameTooLong(nErr)) {
        // A name near the length limit leaves no room for the decoration.
        nErr = MakeUniqueFolder(strDir + "/.pellicor-", m_strTempDir);
    }
    if (nErr != 0) {
        strMessage = "cannot open target " + strName + " for writing: " + ErrorText(nErr);
        return EXIT_TARGET;
    }
    m_strTemp = m_strTempDir + "/target-part";
    m_nHold = HoldFolder(m_strTempDir);
    return EXIT_OK;
}

void TargetFile::RemoveAbandoned(const std::string &strDir, const std::string &strPrefix)
{
    for (const std::string &strName : NamesStartingWith(strDir, strPrefix)) {
        const std::string strFolder = JoinPath(strDir, strName);
        // A run still going over the same target has a folder with this prefix too, and it must be
        // left alone.
        if (!IsAbandoned(strFolder))
            continue;
        // Has to be the name Create gives m_strTemp, or the leftover would not be found.
        RemoveFile(strFolder + "/target-part");
        RemoveFolder(strFolder);
        std::fprintf(stderr, "pellicor: removed %s, left behind by a run over %s that was killed\n",
                     Printable(strFolder).c_str(), Printable(m_strPath).c_str());
    }
}

PellicorExtTarget TargetFile::Ops()
{
    PellicorExtTarget ops = {};
    ops.pContext = this;
    ops.pfnOpen = &TargetFile::OpenTemp;
    ops.pfnWrite = &TargetFile::WriteTemp;
    ops.pfnClose = &TargetFile::CloseTemp;
    // Left null without a copy source, so the source must be set before Ops is called.
    if (m_pCopySource)
        ops.pfnCopyFrom = &TargetFile::CopyToTemp;
    return ops;
}

int TargetFile::OpenTemp(void *pThis)
{
    TargetFile *pTarget = static_cast<TargetFile *>(pThis);
    // Nobody else can reach the private folder: the name is new.
    const int nError = pTarget->m_file.Create(pTarget->m_strTemp);
    if (nError == 0)
        pTarget->m_file.Reserve(pTarget->m_llExpectedSize, pTarget->m_pCopySource);
    return nError;
}

uint32_t TargetFile::WriteTemp(void *pThis, const void *pBuf, uint32_t nLen, int *pnError)
{
    return static_cast<TargetFile *>(pThis)->m_behind.Write(pBuf, nLen, pnError);
}

uint32_t TargetFile::CopyToTemp(void *pThis, int64_t llSourceOffset, uint32_t nLen, int *pnError)
{
    TargetFile *pTarget = static_cast<TargetFile *>(pThis);
    // The copy lands where the writes before it end.
    *pnError = pTarget->m_behind.Drain();
    // An error from an earlier write comes out here, and is reported as nothing copied.
    if (*pnError != 0)
        return 0;
    return pTarget->m_file.CopyFrom(*pTarget->m_pCopySource, llSourceOffset, nLen, pnError);
}

int TargetFile::CloseTemp(void *pThis)
{
    TargetFile *pTarget = static_cast<TargetFile *>(pThis);
    // Each step runs even if one before it failed, so the file is closed in any case. The earliest
    // error is returned: a failed write is told rather than a failed close that follows it.
    const int nWritten = pTarget->m_behind.Drain();
    // Before an existing file is replaced, the new one is on the disk: a
    // crash right after the rename then leaves one of the two whole.
    const int nSynced = pTarget->m_bReplacing ? pTarget->m_file.Sync() : 0;
    const int nClosed = pTarget->m_file.Close();
    return nWritten != 0 ? nWritten : nSynced != 0 ? nSynced : nClosed;
}

void TargetFile::RemoveTempDir()
{
    ReleaseFolder(m_nHold);
    m_nHold = -1;
    if (!m_strTempDir.empty()) {
        RemoveFolder(m_strTempDir);
        m_strTempDir.clear();
    }
}

int TargetFile::Commit(bool bWholePacks, std::string &strMessage, long long *pllSize)
{
    const std::string strName = Printable(m_strPath);
    PathInfo infoTemp;
    // Expects the file to be closed already. A temporary file that cannot be examined counts as 0
    // bytes. Every failure return below leaves m_strTemp set, so that Discard can still remove the
    // file.
    int64_t llSize = Examine(m_strTemp, infoTemp) == 0 ? infoTemp.llSize : 0;
    if (bWholePacks && llSize % kPackSize != 0) {
        // 5000 bytes leave a remainder of 904 and are cut to 4096, two packs; less than one pack
        // is cut to nothing.
        llSize -= llSize % kPackSize;
        const int nErr = CutFile(m_strTemp, llSize);
        if (nErr != 0) {
            strMessage = "cannot cut " + strName + " to whole packs: " + ErrorText(nErr);
            return EXIT_WRITE;
        }
    }
    if (pllSize)
        *pllSize = static_cast<long long>(llSize);
    // Before the move, while the old file is still there to take the access from.
    if (m_bReplacing)
        CopyAccess(m_strPath, m_strTemp);
    bool bTaken = false;
    const int nErr = MoveIntoPlace(m_strTemp, m_strPath, m_bForce, bTaken);
    // Create found the name free, but another file may have taken it during the run. Tested before
    // nErr so that this case gets its own message.
    if (bTaken) {
        strMessage = strName + " appeared while the repair ran; use --force to overwrite it";
        return EXIT_TARGET;
    }
    if (nErr != 0) {
        strMessage = "cannot move the result into place as " + strName + ": " + ErrorText(nErr);
        return EXIT_TARGET;
    }
    // The rename is an entry in the folder, so the folder is synced as well as the file.
    if (m_bReplacing)
        SyncFolder(DirName(m_strPath));
    // The file now has its final name; clearing this keeps a later Discard from looking for it.
    m_strTemp.clear();
    RemoveTempDir();
    return EXIT_OK;
}

void TargetFile::Discard()
{
    // Pending writes are finished before the file closes under them; their error no longer
    // matters, as the data is thrown away. Calling this again does no harm, since the names are
    // cleared once used.
    m_behind.Drain();
    m_file.Close();
    if (!m_strTemp.empty()) {
        RemoveFile(m_strTemp);
        m_strTemp.clear();
    }
    RemoveTempDir();
}

} // namespace cli
} // namespace pellicor

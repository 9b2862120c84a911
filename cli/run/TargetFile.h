/* SPDX-License-Identifier: Zlib */
// The target of one repair, written so that no data is ever destroyed: the
// engine writes a new file in a private folder beside the target
// (.NAME.pellicor-XXXXXX/target-part, or .pellicor-XXXXXX/... when NAME is
// too long for that), which takes the target's name only once the run has
// succeeded, or, when asked, once it has stopped early, cut to whole packs.
// The file is created only when the engine opens its target (once the first
// good cell is found), and then new: a file that existed and was emptied
// on opening would have the file system write it out at close, which costs
// as much as a third of the repair.
#ifndef PELLICOR_CLI_TARGETFILE_H
#define PELLICOR_CLI_TARGETFILE_H

#include <cstdint>
#include <string>

#include "PellicorExt.h"
#include "WriteBehind.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"

namespace pellicor {
namespace cli {

class TargetFile {
public:
    TargetFile(const std::string &strPath, bool bForce)
        : m_strPath(strPath), m_bForce(bForce), m_bReplacing(false), m_nHold(-1)
    {
    }
    // Removes a temporary file that was never committed.
    virtual ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    // Refuses a target that is the source (the same file however it is
    // spelt, hard links included), a directory, or an existing file without
    // bForce; then makes the private folder the temporary file will be made
    // in. Returns an exit status, with strMessage set on failure.
    virtual int Create(const FileIdentity &idSource, const std::string &strSourceName, std::string &strMessage);
    const std::string &Path() const { return m_strPath; }
    // The engine's way to the temporary file; valid while this object is.
    // With a copy source set, packs the engine writes unchanged are copied
    // from it by the OS.
    virtual PellicorExtTarget Ops();
    // The plain file the engine reads, or NULL; valid while this object's
    // operations are in use.
    void SetCopySource(const InputFile *pSource) { m_pCopySource = pSource; }
    // About how many bytes the engine will write, at most; room for them
    // is set aside when the file is made (0: none).
    void SetExpectedSize(int64_t llBytes) { m_llExpectedSize = llBytes; }
    int64_t ExpectedSize() const { return m_llExpectedSize; }

    // Gives the temporary file the target's name. With bWholePacks the file
    // is first cut to a multiple of 2048 bytes. Returns an exit status; sets
    // *pllSize to the size the target has then.
    virtual int Commit(bool bWholePacks, std::string &strMessage, long long *pllSize = nullptr);
    // Removes the temporary file and its folder.
    virtual void Discard();

private:
    static int OpenTemp(void *pThis);
    static uint32_t WriteTemp(void *pThis, const void *pBuf, uint32_t nLen, int *pnError);
    static uint32_t CopyToTemp(void *pThis, int64_t llSourceOffset, uint32_t nLen, int *pnError);
    static int CloseTemp(void *pThis);
    // Removes what is left of the temporary file's folder.
    void RemoveTempDir();
    // Removes the temporary folders of earlier runs over this target that
    // were killed (no live process holds them), and says so.
    void RemoveAbandoned(const std::string &strDir, const std::string &strPrefix);

    std::string m_strPath;
    bool m_bForce;
    std::string m_strTempDir;
    std::string m_strTemp;
    OutputFile m_file; // the temporary file while the engine writes it
    WriteBehind m_behind{m_file};
    // An existing file is replaced: the new one is put on the disk first,
    // and takes the old one's access rights.
    bool m_bReplacing;
    intptr_t m_nHold; // the temporary folder, held while this run lives
    const InputFile *m_pCopySource = nullptr;
    int64_t m_llExpectedSize = 0;
};

} // namespace cli
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The source as the command opens it and hands it to the engine: opened
// here, so that a failure can be told with its reason, held open for the
// run so that its identity cannot change under the check, and read by the
// engine through this object's operations, never by name.
#ifndef PELLICOR_CLI_SOURCEFILE_H
#define PELLICOR_CLI_SOURCEFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "PellicorExt.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"

namespace pellicor {
namespace disc {
class Stream;
}
namespace mapfile {
class RescueMap;
struct ByteRange;
} // namespace mapfile
} // namespace pellicor

namespace pellicor {
namespace cli {

class SourceFile {
public:
    SourceFile() : m_info(), m_pStream(nullptr) {}
    ~SourceFile() { Close(); }
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    // Opens strPath for reading. On failure returns an exit status and sets
    // strMessage to a sentence naming the file and the reason.
    int Open(const std::string &strPath, std::string &strMessage);
    // A source the command put together (files joined, a title set): Open
    // then opens the stream instead of a file by name, and refuses one whose
    // packs are encrypted. idSource is what a target must not be (the image
    // the stream is read from), llSize what it is expected to hold until it
    // is open. The stream is not owned.
    void Adopt(disc::Stream *pStream, const FileIdentity &idSource, int64_t llSize);
    bool IsAdopted() const { return m_pStream != nullptr; }
    // The open plain file the engine reads, for the OS to copy from; NULL
    // for a stream of a disc or a device.
    const InputFile *PlainFile() const { return m_pStream || !m_info.bRegular ? nullptr : &m_file; }
    // After the run: a sentence telling how the open file changed while it
    // was read (its length or its time of last write), or empty when it
    // did not. A stream the command put together is not looked at.
    std::string Changes() const;
    // A ddrescue mapfile of the medium the source was read from, the
    // source llBase bytes into it: bytes the map does not show as read are
    // never trusted. The map is not owned; before Ops.
    void UseMap(const mapfile::RescueMap *pMap, int64_t llBase)
    {
        m_pMap = pMap;
        m_llMapBase = llBase;
    }
    const mapfile::RescueMap *Map() const { return m_pMap; }
    int64_t MapBase() const { return m_llMapBase; }
    // What the map shows as never read of the first llSize bytes, in the
    // source's offsets, in order (bytes past the map's end included).
    std::vector<mapfile::ByteRange> MapUnread(int64_t llSize) const;
    // The engine's way into the open file; valid while this object is.
    PellicorExtSource Ops();
    // Once the engine is done with the file: a long batch must not hold
    // a descriptor for every file it has seen.
    void Close();
    // What the file was when it was opened.
    const PathInfo &Info() const { return m_info; }
    int64_t Size() const { return m_info.llSize; }

private:
    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    static int64_t MeasureSize(void *pThis);
    // Through the map: the file's or stream's own operations, m_inner.
    static int OpenMapped(void *pThis);
    static uint32_t ReadMapped(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    static int64_t SizeMapped(void *pThis);
    static int IsUnreadMapped(void *pThis, int64_t llOffset, uint32_t nLength);

    InputFile m_file;
    const mapfile::RescueMap *m_pMap = nullptr;
    int64_t m_llMapBase = 0;
    PellicorExtSource m_inner = {};
    PathInfo m_info;
    disc::Stream *m_pStream;
};

} // namespace cli
} // namespace pellicor

#endif

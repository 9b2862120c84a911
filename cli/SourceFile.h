/* SPDX-License-Identifier: Zlib */
// The source as the command opens it and hands it to the engine: opened
// here, so that a failure can be told with its reason, held open for the
// run so that its identity cannot change under the check, and read by the
// engine through this object's operations, never by name.
#ifndef PELLICOR_CLI_SOURCEFILE_H
#define PELLICOR_CLI_SOURCEFILE_H

#include <cstdint>
#include <string>

#include "PellicorExt.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"

namespace pellicor {
namespace disc {
class Stream;
}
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
    // After the run: a sentence telling how the open file changed while it
    // was read (its length or its time of last write), or empty when it
    // did not. A stream the command put together is not looked at.
    std::string Changes() const;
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

    InputFile m_file;
    PathInfo m_info;
    disc::Stream *m_pStream;
};

} // namespace cli
} // namespace pellicor

#endif

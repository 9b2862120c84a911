// SPDX-License-Identifier: Zlib
#include "WholeFile.h"

#include <algorithm>
#include <cstdint>

#include "PathText.h"
#include "platform/FileSystem.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace pellicor {
namespace cli {

static const size_t kChunk = 1u << 20;

int ReadWholeFile(const std::string &strPath, std::string &strText)
{
    InputFile file;
    if (const int nError = file.Open(strPath))
        return nError;
    strText.clear();
    std::string strChunk(kChunk, '\0');
    for (int64_t llAt = 0;;) {
        int nError = 0;
        const uint32_t n = file.ReadAt(&strChunk[0], uint32_t(kChunk), llAt, &nError);
        if (nError != 0)
            return nError;
        if (n == 0)
            return 0;
        strText.append(strChunk, 0, n);
        llAt += n;
    }
}

// A new file beside strPath, where the move into place cannot cross file
// systems, under a short name of its own: strPath's name may already be as
// long as a name can be. Names that are taken are passed by.
static int CreateBeside(const std::string &strPath, OutputFile &file, std::string &strPart)
{
    int nError = 0;
    for (int i = 0; i < 100; ++i) {
        strPart = JoinPath(DirName(strPath), ".pellicor-" + std::to_string(i) + ".part");
        nError = file.Create(strPart);
        PathInfo info;
        if (nError == 0 || Examine(strPart, info) != 0)
            break;
    }
    return nError;
}

int ReplaceWholeFile(const std::string &strPath, const std::string &strText)
{
    OutputFile file;
    std::string strPart;
    int nError = CreateBeside(strPath, file, strPart);
    if (nError != 0)
        return nError;
    for (size_t nDone = 0; nError == 0 && nDone < strText.size();) {
        const uint32_t nLen = uint32_t(std::min(strText.size() - nDone, kChunk));
        nDone += file.Write(strText.data() + nDone, nLen, &nError);
    }
    const int nClose = file.Close();
    if (nError == 0)
        nError = nClose;
    bool bTaken = false;
    if (nError == 0)
        nError = MoveIntoPlace(strPart, strPath, true, bTaken);
    if (nError != 0)
        RemoveFile(strPart);
    return nError;
}

} // namespace cli
} // namespace pellicor

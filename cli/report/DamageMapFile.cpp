// SPDX-License-Identifier: Zlib
#include <algorithm>

#include "DamageMap.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/OutputFile.h"

namespace pellicor {
namespace cli {

bool WriteDamageMap(const DamageMapPage &page, const std::string &strPath, std::string &strError)
{
    const std::string strHtml = DamageMapHtml(page);
    // Beside the page, so that the move into place cannot cross file systems.
    const std::string strPart = strPath + ".part";
    RemoveFile(strPart);
    OutputFile file;
    int nError = file.Create(strPart);
    if (nError == 0) {
        size_t nDone = 0;
        while (nError == 0 && nDone < strHtml.size()) {
            const uint32_t nChunk = uint32_t(std::min<size_t>(strHtml.size() - nDone, 1u << 20));
            nDone += file.Write(strHtml.data() + nDone, nChunk, &nError);
        }
        const int nClose = file.Close();
        if (nError == 0)
            nError = nClose;
        bool bTaken = false;
        if (nError == 0)
            nError = MoveIntoPlace(strPart, strPath, true, bTaken);
        if (nError != 0)
            RemoveFile(strPart);
    }
    if (nError != 0)
        strError = ErrorText(nError);
    return nError == 0;
}

} // namespace cli
} // namespace pellicor

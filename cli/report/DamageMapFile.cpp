// SPDX-License-Identifier: Zlib
#include "DamageMap.h"
#include "WholeFile.h"
#include "platform/ErrorText.h"

namespace pellicor {
namespace cli {

// Builds the whole page in memory before ReplaceWholeFile is called; zero means success, and
// strError is touched only on failure.
bool WriteDamageMap(const DamageMapPage &page, const std::string &strPath, std::string &strError)
{
    const int nError = ReplaceWholeFile(strPath, DamageMapHtml(page));
    if (nError != 0)
        strError = ErrorText(nError);
    return nError == 0;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "MapOutput.h"

#include <cstdio>

#include "ExitStatus.h"
#include "MapFromRun.h"
#include "PathText.h"
#include "platform/FileSystem.h"

namespace pellicor {
namespace cli {

// True when both names lead to one existing file.
static bool SameFile(const std::string &strA, const std::string &strB)
{
    PathInfo a, b;
    // A name that cannot be examined matches nothing, so for a page that does not exist yet only
    // the plain text comparison in MapPageClash can find a clash.
    return Examine(strA, a) == 0 && Examine(strB, b) == 0 && a.id == b.id;
}

std::string MapPageClash(const std::string &strPage, const std::vector<std::string> &vOperands,
                         const std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    // Operands are checked as typed, besides the sources and targets of the items; a name in both
    // lists is merely compared twice.
    std::vector<std::string> vNames = vOperands;
    for (const auto &pItem : vItems) {
        vNames.push_back(pItem->strSource);
        if (!pItem->strTarget.empty())
            vNames.push_back(pItem->strTarget);
    }
    // The text comparison comes first because it also holds for a target that is still to be
    // created, where SameFile has nothing to examine.
    for (const std::string &strName : vNames)
        if (strName == strPage || SameFile(strName, strPage))
            return "the page " + Printable(strPage) + " would replace " + Printable(strName) +
                   ", which the command reads or writes; choose another name";
    return std::string();
}

int WriteMapPage(const std::string &strPage, const std::vector<std::unique_ptr<BatchItem>> &vItems, int nStatus)
{
    // The count takes in every item, also those that have not ended and so get no track on the
    // page.
    const std::string strTitle = vItems.size() == 1 ? "Damage map of " + Printable(vItems[0]->strSource)
                                                    : "Damage map of " + std::to_string(vItems.size()) + " files";
    std::string strError;
    if (WriteDamageMap(MapPageFromItems(vItems, strTitle), strPage, strError))
        return nStatus;
    std::fprintf(stderr, "pellicor: cannot write the page %s: %s\n", Printable(strPage).c_str(), strError.c_str());
    // An earlier failure keeps its own status.
    return nStatus == EXIT_OK ? EXIT_WRITE : nStatus;
}

} // namespace cli
} // namespace pellicor

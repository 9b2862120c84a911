// SPDX-License-Identifier: Zlib
#include "NavigationCheck.h"

#include <cstdio>
#include <set>

#include "Batch.h"
#include "Disc.h"
#include "DvdNavigation.h"
#include "ExitStatus.h"
#include "PathText.h"

namespace pellicor {
namespace cli {

// Runs the disc component's navigation check and deals its findings out to the batch's items, so
// that each is told in one report. CheckDiscNavigation collects them all, turns each into plain
// data through FindingOf and KindName, and finds its item by label, which works only while the
// labels are built with the same prefix as here. StreamsWithGaps opens the disc separately, to
// name the streams whose sectors cannot be placed. KindName gives a kind it does not list the name
// ifo-lost.
static const char *KindName(disc::NavFindingKind eKind)
{
    switch (eKind) {
    case disc::NAV_FINDING_CELL_WITHOUT_NAV: return "cell-without-nav";
    case disc::NAV_FINDING_CHAIN_BROKEN: return "chain-broken";
    case disc::NAV_FINDING_NAV_DAMAGED: return "nav-damaged";
    case disc::NAV_FINDING_IFO_DIFFERS: return "ifo-differs";
    default: return "ifo-lost";
    }
}

static NavigationFinding FindingOf(const disc::NavFinding &f)
{
    NavigationFinding n;
    n.pszKind = KindName(f.eKind);
    n.strFile = f.strFile;
    n.strText = disc::DescribeNavFinding(f);
    n.llSector = f.llSector;
    n.place.nTitle = f.nTitle;
    n.place.nChapter = f.nChapter;
    n.place.nCell = f.nCell;
    // Ticks run at 90000 a second, so 2700000 of them are 30 seconds; a negative count means
    // unknown and becomes -1.
    n.dTitleSeconds = f.llTitleTicks >= 0 ? double(f.llTitleTicks) / 90000.0 : -1;
    return n;
}

// The item named strLabel among the disc's, or null.
static BatchItem *ItemNamed(std::vector<std::unique_ptr<BatchItem>> &vItems, size_t nFirst, const std::string &strLabel)
{
    // Items before nFirst were there before this disc's, so the search leaves them out.
    for (size_t i = nFirst; i < vItems.size(); ++i)
        if (vItems[i]->strSource == strLabel)
            return vItems[i].get();
    return nullptr;
}

// The streams whose sectors the scan does not count as the IFO does: a
// part is missing, and the parts after it are read on at its place.
static std::set<std::string> StreamsWithGaps(const std::string &strDisc)
{
    // A disc that does not open gives an empty set, and then no stream counts as having a gap.
    std::set<std::string> names;
    disc::Disc disc;
    std::string strError;
    if (disc.Open(strDisc, strError) == disc::OPEN_OK)
        for (const disc::StreamInfo &info : disc.Streams())
            if (!info.MissingParts().empty())
                names.insert(info.strName);
    return names;
}

int CheckDiscNavigation(const std::string &strDisc, bool bRescue, std::vector<std::unique_ptr<BatchItem>> &vItems,
                        size_t nFirst)
{
    // The last resort below takes vItems[nFirst], so there must be at least one item from there
    // on.
    if (nFirst >= vItems.size())
        return EXIT_OK;
    std::vector<disc::NavFinding> vFindings;
    std::string strError;
    const bool bDone = disc::CheckNavigation(strDisc, vFindings, strError);
    // The items' names are as TitlePlan::AddDisc makes them.
    const std::string strPrefix = Printable(strDisc) + ":";
    const std::set<std::string> gaps = StreamsWithGaps(strDisc);
    for (const disc::NavFinding &f : vFindings) {
        NavigationFinding n = FindingOf(f);
        BatchItem *pItem =
            f.llSector >= 0 && !gaps.count(f.strFile) ? ItemNamed(vItems, nFirst, strPrefix + f.strFile) : nullptr;
        // Set before the fallbacks, so an item that merely takes in a finding does not claim that
        // llSector lies in its own stream.
        n.bInStream = pItem != nullptr;
        // Title set 1 is looked up as VTS_01. A finding with no title set, or whose titles are not
        // among the items, goes on to the disc's first item.
        if (!pItem && f.nTitleSet > 0) {
            char szTitles[16];
            std::snprintf(szTitles, sizeof szTitles, "VTS_%02d", f.nTitleSet);
            pItem = ItemNamed(vItems, nFirst, strPrefix + szTitles);
        }
        if (!pItem)
            pItem = vItems[nFirst].get();
        pItem->vNavigation.push_back(n);
    }
    if (bDone)
        return EXIT_OK;
    std::fprintf(stderr, "pellicor: %s: the navigation check could not finish: %s; what it found before that is told\n",
                 Printable(strDisc).c_str(), Printable(strError).c_str());
    return bRescue ? EXIT_OK : EXIT_READ;
}

} // namespace cli
} // namespace pellicor

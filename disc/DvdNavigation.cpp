// SPDX-License-Identifier: Zlib
#include "DvdNavigation.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "CellMap.h"
#include "Disc.h"
#include "ErrorText.h"
#include "Isolated.h"
#include "VobSectors.h"
#include "platform/FileWrites.h"
#include "platform/PathKind.h"

namespace pellicor {
namespace disc {

namespace {

// The title sets a disc lists VOBs of or its own IFO names (1 to
// nNamed), the disc's own (0) first and always.
std::vector<int> TitleSets(const Disc &disc, int nNamed = 0)
{
    // The set drops the duplicates that a title set's menu and title streams bring, and its
    // sorting is what puts 0 first.
    std::set<int> s{0};
    // The count may come from a damaged IFO, so it is cut at 99, the highest number VTS_nn has
    // room for. With nNamed 3 and streams of sets 1 and 2 alone, the result is 0, 1, 2, 3.
    for (int n = 1; n <= nNamed && n <= 99; ++n)
        s.insert(n);
    for (const StreamInfo &info : disc.Streams())
        s.insert(info.nTitleSet);
    return std::vector<int>(s.begin(), s.end());
}

bool WriteFile(const std::string &strPath, const std::string &strBytes, std::string &strError)
{
    const int nErr = WriteWholeFile(strPath, strBytes);
    if (nErr != 0)
        strError = "cannot write " + strPath + ": " + ErrorText(nErr);
    return nErr == 0;
}

// Makes the folder and those above it that are missing.
bool MakeFolders(const std::string &strPath, std::string &strError)
{
    // Stops at each separator and at the end, so that a parent is made before its child: a/b gives
    // a, then a/b. Starting at 1 keeps a leading separator from asking for a folder with an empty
    // name.
    for (size_t n = 1; n <= strPath.size(); ++n) {
        if (n < strPath.size() && !std::strchr(PATH_SEPARATORS, strPath[n]))
            continue;
        const std::string strPart = strPath.substr(0, n);
        if (const int nErr = MakeFolder(strPart)) {
            strError = "cannot make " + strPart + ": " + ErrorText(nErr);
            return false;
        }
    }
    return true;
}

// Returns a reference into content, so content must outlive it and must not be chosen anew while
// the layout is in use.
const NavLayout &LayoutOf(const IfoContent &content, bool bMenu)
{
    return bMenu ? content.menu : content.titles;
}

std::string LostPairText(int nTitleSet)
{
    return "both " + InfoFileName(nTitleSet, false) + " and " + InfoFileName(nTitleSet, true) +
           " are unreadable or damaged beyond use";
}

std::string Clock(int64_t llTicks)
{
    // Ticks run at 90 kHz, so 900 make a hundredth of a second, and what is left over is cut off,
    // not rounded. 2646000 ticks are 2940 hundredths, printed as 0:00:29.40.
    const int64_t llCentis = llTicks / 900;
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d:%02d:%02d.%02d", int(llCentis / 360000), int(llCentis / 6000 % 60),
                  int(llCentis / 100 % 60), int(llCentis % 100));
    return sz;
}

// The findings of one stream's pass, placed in the disc's titles.
void AddPassFindings(const StreamInfo &info, const NavPassReport &report, const std::vector<CellPlace> &vPlaces,
                     std::vector<NavFinding> &vFindings)
{
    for (const NavFix &fix : report.vFixes) {
        NavFinding f;
        f.strFile = info.strName;
        f.nTitleSet = info.nTitleSet;
        f.bMenu = info.bMenu;
        f.llSector = fix.llSector;
        f.nFaults = fix.nFaults;
        // An absent NAV pack is tested first and outranks whatever other bits are set. At a cell's
        // start it has a kind of its own; elsewhere it counts as a broken chain, as a next or
        // frame fault does.
        if (fix.nFaults & NAV_FAULT_ABSENT)
            f.eKind = fix.bCellStart ? NAV_FINDING_CELL_WITHOUT_NAV : NAV_FINDING_CHAIN_BROKEN;
        else if (fix.nFaults & (NAV_FAULT_NEXT | NAV_FAULT_FRAME))
            f.eKind = NAV_FINDING_CHAIN_BROKEN;
        else
            f.eKind = NAV_FINDING_NAV_DAMAGED;
        // The cell map is searched by byte offset, hence sector times 2048: sector 975 is byte
        // 1996800. A menu, or a sector in no mapped cell, keeps the defaults of a place not known.
        if (!info.bMenu)
            if (const CellPlace *p = FindCell(vPlaces, fix.llSector * 2048)) {
                f.nTitle = p->nTitle;
                f.nChapter = p->nChapter;
                f.nCell = p->nCell;
                f.llTitleTicks = p->llTitleTicks + (fix.llCellTicks > 0 ? fix.llCellTicks : 0);
            }
        vFindings.push_back(f);
    }
}

} // namespace

bool CopyIfoPairs(const std::string &strDisc, const std::string &strOutVideoTs, std::vector<IfoPairOutcome> &vOutcomes,
                  std::string &strError)
{
    vOutcomes.clear();
    Disc disc;
    if (disc.Open(strDisc, strError) != OPEN_OK)
        return false;
    if (!MakeFolders(strOutVideoTs, strError))
        return false;
    std::vector<int> vTitleSets = TitleSets(disc);
    // Goes by index because the list is replaced while the loop runs. The longer list again starts
    // with 0, and i is 0 at that moment, so the next step takes its second entry and no set is
    // missed or read twice.
    for (size_t i = 0; i < vTitleSets.size(); ++i) {
        const int n = vTitleSets[i];
        IfoChoice choice;
        ChooseIfo(strDisc, n, choice);
        if (n == 0)
            vTitleSets = TitleSets(disc, choice.content.nTitleSets);
        vOutcomes.push_back(choice.outcome);
        if (choice.outcome.Lost()) {
            strError = strDisc + ": " + LostPairText(n);
            return false;
        }
        for (bool bBackup : {false, true})
            if (!WriteFile(strOutVideoTs + "/" + InfoFileName(n, bBackup), choice.strBytes, strError))
                return false;
    }
    return true;
}

bool MendNavigation(const std::string &strVideoTs, std::vector<NavMendOutcome> &vOutcomes, std::string &strError)
{
    vOutcomes.clear();
    Disc disc;
    if (disc.Open(strVideoTs, strError) != OPEN_OK)
        return false;
    // No title set has the number -1, so the first stream reads its pair; streams of the same set
    // that follow one another share the choice.
    int nParsed = -1;
    IfoChoice choice;
    for (const StreamInfo &info : disc.Streams()) {
        if (info.nTitleSet != nParsed) {
            ChooseIfo(strVideoTs, info.nTitleSet, choice);
            nParsed = info.nTitleSet;
            if (choice.outcome.Lost()) {
                strError = strVideoTs + ": " + LostPairText(info.nTitleSet);
                return false;
            }
        }
        const NavLayout &layout = LayoutOf(choice.content, info.bMenu);
        if (layout.Empty())
            continue;
        std::vector<std::string> vPaths;
        for (const Part &part : info.vParts)
            if (part.bPresent)
                vPaths.push_back(part.strPath);
        PartFileSectors store;
        if (!store.Open(vPaths, true, strError))
            return false;
        NavMendOutcome outcome;
        outcome.strStream = info.strName;
        const bool bOk = RunNavPass(store, layout, true, outcome.report);
        // Stored before the result is tested, so that a failed stream's report reaches the caller
        // too.
        vOutcomes.push_back(outcome);
        if (!bOk) {
            strError = "cannot mend the NAV packs of " + info.strName + " in " + strVideoTs +
                       ": a sector could not be read or written";
            return false;
        }
    }
    return true;
}

std::string DescribeNavFinding(const NavFinding &f)
{
    switch (f.eKind) {
    case NAV_FINDING_IFO_LOST: return "a player cannot start here: " + LostPairText(f.nTitleSet);
    case NAV_FINDING_IFO_DIFFERS: {
        std::string s = InfoFileName(f.nTitleSet, false) + " and " + InfoFileName(f.nTitleSet, true) + " differ";
        // One copy alone parsed here, since a pair with neither has the kind above; bBupParsed
        // therefore picks the name of the copy that did.
        if (!f.ifo.bIfoParsed || !f.ifo.bBupParsed)
            s += ": only " + InfoFileName(f.nTitleSet, f.ifo.bBupParsed) + " can be used";
        else
            s += ": " + InfoFileName(f.nTitleSet, f.ifo.bKeptBackup) + " is the one that agrees with itself";
        return s;
    }
    default: break;
    }
    std::string strWhere;
    // A title number of 0 outside a menu means that no cell was matched, and then the title set is
    // all that can be named.
    if (f.bMenu)
        strWhere =
            "the menu of " + std::string(f.nTitleSet == 0 ? "the disc" : "title set " + std::to_string(f.nTitleSet));
    else if (f.nTitle > 0)
        strWhere = "title " + std::to_string(f.nTitle) + ", chapter " + std::to_string(f.nChapter) +
                   (f.llTitleTicks >= 0 ? ", " + Clock(f.llTitleTicks) : std::string());
    else
        strWhere = "title set " + std::to_string(f.nTitleSet);
    const std::string strAt = " (" + f.strFile + " sector " + std::to_string(f.llSector) + ": ";
    switch (f.eKind) {
    case NAV_FINDING_CELL_WITHOUT_NAV:
        return "a player stops here: " + strWhere + strAt + "the cell starts with no NAV pack)";
    case NAV_FINDING_CHAIN_BROKEN:
        return "a player stops here: " + strWhere + strAt +
               (f.nFaults & NAV_FAULT_ABSENT ? "a VOBU starts with no NAV pack)" : "the NAV pack's chain is broken)");
    default: return "a player may go astray here: " + strWhere + strAt + "a NAV pack disagrees with its place)";
    }
}

bool CheckNavigation(const std::string &strDisc, std::vector<NavFinding> &vFindings, std::string &strError)
{
    vFindings.clear();
    Disc disc;
    if (disc.Open(strDisc, strError) != OPEN_OK)
        return false;
    // The pairs first, the disc's own even when its menu VOB is missing.
    std::map<int, IfoChoice> choices;
    std::vector<int> vTitleSets = TitleSets(disc);
    for (size_t i = 0; i < vTitleSets.size(); ++i) {
        const int n = vTitleSets[i];
        // References into a std::map stay valid as entries are added. The stream loop below looks
        // up its set here, and TitleSets takes in the set of each listed stream, so the entry is
        // already filled.
        IfoChoice &choice = choices[n];
        ChooseIfo(strDisc, n, choice);
        if (n == 0)
            vTitleSets = TitleSets(disc, choice.content.nTitleSets);
        // Identical copies can both be beyond use, so equal bytes alone do not let a pair pass.
        if (choice.outcome.bIdentical && !choice.outcome.Lost())
            continue;
        NavFinding f;
        f.eKind = choice.outcome.Lost() ? NAV_FINDING_IFO_LOST : NAV_FINDING_IFO_DIFFERS;
        f.strFile = InfoFileName(n, false);
        f.nTitleSet = n;
        f.ifo = choice.outcome;
        vFindings.push_back(f);
    }
    int nPlaced = -1;
    std::vector<CellPlace> vPlaces;
    for (const StreamInfo &info : disc.Streams()) {
        const IfoChoice &choice = choices[info.nTitleSet];
        const NavLayout &layout = LayoutOf(choice.content, info.bMenu);
        if (choice.outcome.Lost() || layout.Empty())
            continue;
        // The cell map is read once for a run of title streams of one set. During a menu's pass
        // vPlaces may still hold another set's cells; AddPassFindings does not consult it for
        // menus.
        if (info.nTitleSet != nPlaced && !info.bMenu) {
            nPlaced = info.nTitleSet;
            ReadCellMap(strDisc, info.nTitleSet, vPlaces);
        }
        std::unique_ptr<Stream> pStream = disc.NewSource(info);
        if (!pStream->Open(strError))
            return false;
        SourceSectors store(pStream->Ops());
        NavPassReport report;
        const bool bOk = RunNavPass(store, layout, false, report);
        pStream->Close();
        if (!bOk) {
            strError = "cannot read the NAV packs of " + info.strName + " on " + strDisc;
            return false;
        }
        // Reached by complete passes alone: a stream that failed midway adds no findings, while
        // those of the streams before it stay.
        AddPassFindings(info, report, vPlaces, vFindings);
    }
    return true;
}

} // namespace disc
} // namespace pellicor

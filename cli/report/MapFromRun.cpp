// SPDX-License-Identifier: Zlib
#include "MapFromRun.h"

#include "Damage.h"
#include "ExitStatus.h"
#include "FileReport.h"
#include "PathText.h"
#include "SalvageReport.h"

namespace pellicor {
namespace cli {

static const int64_t kPack = 2048;

static MapStretch Stretch(MapStretchKind eKind, int64_t llOffset, int64_t llLength, const std::string &strNote)
{
    MapStretch s;
    s.eKind = eKind;
    s.llOffset = llOffset;
    s.llLength = llLength;
    s.strNote = strNote;
    return s;
}

// As the text report tells it: bytes a mapfile or a rescue says were never
// read, and the rest after a failed read, are both unread, but only the
// second was never even looked at.
static const char *StretchNote(const ReportStretch &s)
{
    switch (s.eWhere) {
    case DAMAGE_BEFORE_FIRST_CELL: return "before the first cell";
    case DAMAGE_TAIL: return "at the end, after the last whole pack";
    case DAMAGE_UNREAD: return s.bUnexamined ? "reading failed here: not examined" : "never read from the medium";
    default: return "";
    }
}

// Where in playback time and in the title a stretch lies, when known.
static void Locate(MapStretch &s, bool bTimed, double dTime, double dLost, const TitlePlace &place)
{
    if (bTimed) {
        s.dStartSeconds = dTime;
        s.dLostSeconds = dLost;
    }
    s.nTitle = place.nTitle;
    s.nChapter = place.nChapter;
    s.nCell = place.nCell;
}

static MapTrack TrackFromItem(const BatchItem &item)
{
    const FileReport r = MakeFileReport(item, !item.strTarget.empty());
    MapTrack t;
    t.strLabel = Printable(item.strSource);
    t.llSize = r.llSize;
    if (item.nStatus != EXIT_OK)
        t.vSummary.push_back(item.strMessage);
    if (!r.bEngineRan)
        return t;
    if (!r.bFound) {
        if (item.result.nRetCode == REPAIR_E_NO_CELL && r.llSize > 0)
            t.vStretches.push_back(Stretch(MAP_DAMAGED, 0, r.llSize, "no good cell: every byte would be dropped"));
        return t;
    }
    if (r.bTimed) {
        t.dDurationSeconds = r.dDuration;
        t.vChapterSeconds = r.vChapterTimes;
    }
    t.vSummary.push_back("first good cell at " + std::to_string(static_cast<long long>(r.llFirstCell)));
    for (const ReportStretch &d : r.vStretches) {
        MapStretch s =
            Stretch(d.eWhere == DAMAGE_UNREAD ? MAP_UNREAD : MAP_DAMAGED, d.llOffset, d.llLength, StretchNote(d));
        Locate(s, r.bTimed, d.dTime, d.dLost, d.place);
        t.vStretches.push_back(s);
    }
    for (const ReportUnreadable &u : r.vUnreadable) {
        MapStretch s = Stretch(MAP_UNREADABLE, u.llOffset, u.llSectors * kPack, "read as zeros");
        Locate(s, r.bTimed, u.dTime, u.dLost, u.place);
        t.vStretches.push_back(s);
    }
    // Every action but the removal of inserted bytes is told at its pack.
    for (const ReportSalvage &a : r.vSalvage) {
        MapStretch s = Stretch(MAP_SALVAGED, a.llOffset, a.nKind == PELLICOR_EXT_SALVAGE_RUN_REMOVED ? 0 : kPack,
                               SalvageActionText(a.nKind));
        if (r.bTimed)
            s.dStartSeconds = a.dTime;
        t.vStretches.push_back(s);
    }
    for (const ReportJump &k : r.vJumps) {
        MapJump j;
        j.llOffset = k.llOffset;
        j.strNote = "SCR " + std::to_string(static_cast<long long>(k.llPrevScr)) + " -> " +
                    std::to_string(static_cast<long long>(k.llScr));
        if (r.bTimed) {
            j.dSeconds = k.dTime;
            j.dLostSeconds = k.dLost;
        }
        t.vJumps.push_back(j);
    }
    const std::string strPacks = std::to_string(static_cast<long long>(r.llPacksKept)) + " packs (" +
                                 std::to_string(static_cast<long long>(r.llPacksKept * kPack)) + " bytes)";
    const std::string strDropped = std::to_string(static_cast<long long>(r.llBytesDropped));
    if (item.strTarget.empty())
        t.vSummary.push_back("a repair keeps " + strPacks + " and drops " + strDropped + " bytes");
    else if (item.nStatus == EXIT_OK)
        t.vSummary.push_back("repaired into " + Printable(item.strTarget) + ": " + strPacks + " written, " +
                             strDropped + " bytes dropped");
    if (item.result.bRecordsLost)
        t.vSummary.push_back("memory ran short: some stretches are missing from this list");
    return t;
}

DamageMapPage MapPageFromItems(const std::vector<std::unique_ptr<BatchItem>> &vItems, const std::string &strTitle)
{
    DamageMapPage page;
    page.strTitle = strTitle;
    for (const auto &pItem : vItems)
        if (pItem->bEnded)
            page.vTracks.push_back(TrackFromItem(*pItem));
    return page;
}

} // namespace cli
} // namespace pellicor

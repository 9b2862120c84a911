// SPDX-License-Identifier: Zlib
#include "MapFromRun.h"

#include "DecodeReport.h"
#include "ExitStatus.h"
#include "FileReport.h"
#include "PathText.h"
#include "SalvageReport.h"

namespace pellicor {
namespace cli {

static const int64_t kPack = 2048;

// As the text report tells it: bytes a mapfile or a rescue says were never
// read, and the rest after a failed read, are both unread, but only the
// second was never even looked at.
static const char *StretchNote(const DamageStretch &s)
{
    switch (s.eKind) {
    case DAMAGE_BEFORE_FIRST_CELL: return "before the first cell";
    case DAMAGE_TAIL: return "at the end, after the last whole pack";
    case DAMAGE_UNREAD: return s.bUnexamined ? "reading failed here: not examined" : "never read from the medium";
    default: return "";
    }
}

static MapTrack TrackFromItem(const BatchItem &item)
{
    const FileReport r = MakeFileReport(item, !item.strTarget.empty());
    MapTrack t;
    t.strLabel = Printable(item.strSource);
    t.llSize = r.llSize;
    if (item.nStatus != EXIT_OK)
        t.vSummary.push_back(item.strMessage);
    t.vStretches = r.vMissing;
    AddDecodeMarks(item.decodedSource, "", t);
    AddDecodeMarks(item.decodedTarget, "the repaired file", t);
    if (!r.bEngineRan)
        return t;
    if (!r.bFound) {
        if (item.result.nRetCode == REPAIR_E_NO_CELL && r.llSize > 0) {
            DamageStretch s = {0, r.llSize, DAMAGE_BEFORE_FIRST_CELL};
            s.pszNote = "no good cell: every byte would be dropped";
            t.vStretches.push_back(s);
        }
        return t;
    }
    // Without time stamps kept the report's times are no measure: the
    // page shows none.
    t.bTimed = r.bTimed;
    if (r.bTimed) {
        t.dDurationSeconds = r.dDuration;
        t.vChapterSeconds = r.vChapterTimes;
    }
    t.vSummary.push_back("first good cell at " + std::to_string(static_cast<long long>(r.llFirstCell)));
    for (DamageStretch s : r.vStretches) {
        s.pszNote = StretchNote(s);
        t.vStretches.push_back(s);
    }
    for (DamageStretch s : r.vUnreadable) {
        s.pszNote = "read as zeros";
        t.vStretches.push_back(s);
    }
    // Every action but the removal of inserted bytes is told at its pack.
    for (const ReportSalvage &a : r.vSalvage) {
        DamageStretch s = {a.llOffset, a.nKind == PELLICOR_EXT_SALVAGE_RUN_REMOVED ? 0 : kPack, DAMAGE_SALVAGED};
        s.dTime = a.dTime;
        s.pszNote = SalvageActionText(a.nKind);
        t.vStretches.push_back(s);
    }
    // A finding in the stream is marked at its sector; one elsewhere (an
    // IFO, a menu not scanned) has no place on this bar and is told above it.
    for (const ReportNavigation &n : r.vNavigation) {
        if (!n.finding.bInStream) {
            t.vOtherFindings.push_back(n.finding.strText);
            continue;
        }
        MapFinding f;
        f.stretch = DamageStretch{n.finding.llSector * kPack, kPack, DAMAGE_NAVIGATION};
        f.stretch.dTime = n.dTime;
        f.stretch.place = n.finding.place;
        f.strText = n.finding.strText;
        t.vFindings.push_back(f);
    }
    for (const ReportJump &k : r.vJumps) {
        MapJump j;
        j.llOffset = k.llOffset;
        j.strNote = "SCR " + std::to_string(static_cast<long long>(k.llPrevScr)) + " -> " +
                    std::to_string(static_cast<long long>(k.llScr));
        j.dSeconds = k.dTime;
        j.dLostSeconds = k.dLost;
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

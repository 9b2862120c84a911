// SPDX-License-Identifier: Zlib
#include "MapFromRun.h"

#include "Damage.h"
#include "ExitStatus.h"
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

static const char *WhereNote(DamageWhere eWhere)
{
    switch (eWhere) {
    case DAMAGE_BEFORE_FIRST_CELL: return "before the first cell";
    case DAMAGE_TAIL: return "at the end, after the last whole pack";
    case DAMAGE_UNREAD: return "reading failed here: not examined";
    default: return "";
    }
}

static MapTrack TrackFromItem(const BatchItem &item)
{
    const RunResult &r = item.result;
    MapTrack t;
    t.strLabel = Printable(item.strSource);
    t.llSize = item.bEngineRan ? r.llSize : 0;
    if (item.nStatus != EXIT_OK)
        t.vSummary.push_back(item.strMessage);
    if (!item.bEngineRan)
        return t;
    if (r.llFirstCell < 0) {
        if (r.nRetCode == REPAIR_E_NO_CELL && r.llSize > 0)
            t.vStretches.push_back(Stretch(MAP_DAMAGED, 0, r.llSize, "no good cell: every byte would be dropped"));
        return t;
    }
    t.vSummary.push_back("first good cell at " + std::to_string(static_cast<long long>(r.llFirstCell)));
    int64_t llDropped = 0;
    for (const DamageStretch &d : ListDamage(r)) {
        t.vStretches.push_back(
            Stretch(d.eWhere == DAMAGE_UNREAD ? MAP_UNREAD : MAP_DAMAGED, d.llOffset, d.llLength, WhereNote(d.eWhere)));
        if (d.eWhere != DAMAGE_UNREAD)
            llDropped += d.llLength;
    }
    for (const PellicorExtSectorRange &u : r.vUnreadable)
        t.vStretches.push_back(Stretch(MAP_UNREADABLE, u.llOffset, u.llCount * kPack, "read as zeros"));
    // Every action but the removal of inserted bytes is told at its pack.
    for (const SalvageRecord &s : r.vSalvage)
        t.vStretches.push_back(Stretch(MAP_SALVAGED, s.llOffset,
                                       s.nKind == PELLICOR_EXT_SALVAGE_RUN_REMOVED ? 0 : kPack,
                                       SalvageActionText(s.nKind)));
    for (const JumpRecord &k : r.vJumps) {
        MapJump j;
        j.llOffset = k.llOffset;
        j.strNote = "SCR " + std::to_string(static_cast<long long>(k.llPrevScr)) + " -> " +
                    std::to_string(static_cast<long long>(k.llScr));
        t.vJumps.push_back(j);
    }
    const std::string strPacks = std::to_string(static_cast<long long>(r.stats.llPacksWritten)) + " packs (" +
                                 std::to_string(static_cast<long long>(r.stats.llPacksWritten * kPack)) + " bytes)";
    if (item.strTarget.empty())
        t.vSummary.push_back("a repair keeps " + strPacks + " and drops " +
                             std::to_string(static_cast<long long>(llDropped)) + " bytes");
    else if (item.nStatus == EXIT_OK)
        t.vSummary.push_back("repaired into " + Printable(item.strTarget) + ": " + strPacks + " written, " +
                             std::to_string(static_cast<long long>(llDropped)) + " bytes dropped");
    if (r.bRecordsLost)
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

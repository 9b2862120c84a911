// SPDX-License-Identifier: Zlib
#include "ReportText.h"

#include <algorithm>
#include <cstdio>

#include "ExitStatus.h"
#include "PathText.h"
#include "SalvageReport.h"
#include "TerminalBar.h"
#include "Units.h"

namespace pellicor {
namespace cli {

// One line of the report and where in the file it is told.
struct ReportLine {
    int64_t llOffset;
    std::string strText;
};

static std::string Line(const char *pszFormat, long long llA, long long llB = 0, long long llC = 0)
{
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, pszFormat, llA, llB, llC);
    return szLine;
}

// " (0:01:02.34, 0.52 s lost, title 1 chapter 3 cell 3)": where playback
// is, what was lost, and where in the disc's titles when that is known.
static std::string When(double dTime, double dLost, bool bShowLost, const TitlePlace &place = TitlePlace())
{
    std::string s = " (" + FormatPlayTime(dTime);
    char buf[96];
    if (bShowLost) {
        std::snprintf(buf, sizeof buf, ", %.2f s lost", dLost);
        s += buf;
    }
    if (place.nTitle > 0) {
        std::snprintf(buf, sizeof buf, ", title %d chapter %d cell %d", place.nTitle, place.nChapter, place.nCell);
        s += buf;
    }
    return s + ")";
}

static std::string StretchText(const DamageStretch &s)
{
    if (s.eKind == DAMAGE_UNREAD && !s.bUnexamined)
        return Line("  unread at %lld: %lld bytes never read from the medium", s.llOffset, s.llLength) +
               When(s.dTime, s.dLost, true, s.place);
    if (s.eKind == DAMAGE_UNREAD)
        return Line("  not read: reading failed at %lld; the %lld bytes from there on were not examined", s.llOffset,
                    s.llLength) +
               When(s.dTime, s.dLost, false, s.place);
    return Line("  damage at %lld: %lld bytes", s.llOffset, s.llLength) +
           (s.eKind == DAMAGE_BEFORE_FIRST_CELL ? " before the first cell"
            : s.eKind == DAMAGE_TAIL            ? " at the end, after the last whole pack"
                                                : "") +
           When(s.dTime, s.dLost, true, s.place);
}

// "  missing at 11395072: 15149056 bytes, a part of the title set is
// missing (0:00:11.76, 15.98 s lost, title 1 chapter 2 cell 2)"
static std::string MissingText(const DamageStretch &s)
{
    const std::string strLength =
        s.llLength > 0 ? Line("%lld bytes, ", s.llLength) : std::string("bytes not known how many, ");
    return Line("  missing at %lld: ", s.llOffset) + strLength + s.pszNote + When(s.dTime, s.dLost, true, s.place);
}

// A player's findings are no loss of playback time, but a title that
// stops where one lies has not come through whole.
static void PrintTotals(const FileReport &r)
{
    const size_t nFindings = r.vNavigation.size();
    const std::string strFindings =
        nFindings ? "a player meets " + std::to_string(nFindings) + " navigation finding" + (nFindings == 1 ? "" : "s")
                  : std::string();
    if (r.nPlaces == 0 && nFindings) {
        std::printf("  nothing dropped of %s, but %s\n", FormatDuration(r.dDuration).c_str(), strFindings.c_str());
        return;
    }
    if (r.nPlaces == 0) {
        std::printf("  nothing lost of %s\n", FormatDuration(r.dDuration).c_str());
        return;
    }
    std::printf("  lost about %.1f s of %s in %d place%s%s\n", r.dLost, FormatDuration(r.dDuration).c_str(), r.nPlaces,
                r.nPlaces == 1 ? "" : "s", nFindings ? (", and " + strFindings).c_str() : "");
}

void PrintFileReport(const FileReport &r, const TextStyle &style)
{
    if (!r.bEngineRan && !r.vMissing.empty()) {
        std::printf("%s: nothing of it can be read\n", Printable(r.strFile).c_str());
        for (const DamageStretch &s : r.vMissing)
            std::printf("%s\n", MissingText(s).c_str());
        return;
    }
    if (r.nStatus != EXIT_OK && !r.bFound)
        return;
    std::printf("%s: %lld bytes\n", Printable(r.strFile).c_str(), static_cast<long long>(r.llSize));
    std::printf("  first good cell at %lld\n", static_cast<long long>(r.llFirstCell));

    // Damage, salvage and clock jumps in source order; at one offset what
    // salvage did comes first, then what it left out, then a jump (which
    // sits at the pack after the damage that precedes it).
    std::vector<ReportLine> vLines;
    for (const ReportSalvage &s : r.vSalvage)
        vLines.push_back(ReportLine{s.llOffset, Line("  salvage at %lld: ", s.llOffset) + SalvageActionText(s.nKind)});
    for (const DamageStretch &s : r.vStretches)
        vLines.push_back(ReportLine{s.llOffset, StretchText(s)});
    for (const DamageStretch &s : r.vMissing)
        vLines.push_back(ReportLine{s.llOffset, MissingText(s)});
    for (const ReportJump &k : r.vJumps)
        vLines.push_back(ReportLine{
            k.llOffset, Line("  clock discontinuity at %lld: SCR %lld -> %lld", k.llOffset, k.llPrevScr, k.llScr) +
                            When(k.dTime, k.dLost, !k.bAfterStretch, k.place)});
    // A player's finding in this stream is told at its sector, after what
    // the repair does there; one elsewhere (an IFO, a menu not scanned)
    // after everything in the stream.
    for (const ReportNavigation &n : r.vNavigation)
        if (n.finding.bInStream)
            vLines.push_back(ReportLine{n.finding.llSector * 2048,
                                        Line("  navigation at %lld: ", n.finding.llSector * 2048) + n.finding.strText});
    std::stable_sort(vLines.begin(), vLines.end(),
                     [](const ReportLine &a, const ReportLine &b) { return a.llOffset < b.llOffset; });
    for (const ReportLine &l : vLines)
        std::printf("%s\n", l.strText.c_str());
    for (const ReportNavigation &n : r.vNavigation)
        if (!n.finding.bInStream)
            std::printf("  navigation: %s\n", n.finding.strText.c_str());
    for (const DamageStretch &u : r.vUnreadable)
        std::printf("%s\n", (Line("  unreadable at %lld: %lld sectors, read as zeros", u.llOffset, u.llLength / 2048) +
                             When(u.dTime, u.dLost, true, u.place))
                                .c_str());
    if (r.vStretches.empty() && r.vJumps.empty() && r.vSalvage.empty() && r.vNavigation.empty() && r.vMissing.empty())
        std::printf("  no damage, no clock discontinuity\n");
    if (style.bSalvage)
        std::printf("  a repair with --salvage keeps %lld packs (%lld bytes, %lld of them padding) and drops %lld "
                    "bytes\n",
                    static_cast<long long>(r.llPacksKept), static_cast<long long>(r.llPacksKept * 2048),
                    static_cast<long long>(r.llPaddingBytes), static_cast<long long>(r.llBytesDropped));
    else
        std::printf("  a repair keeps %lld packs (%lld bytes) and drops %lld bytes\n",
                    static_cast<long long>(r.llPacksKept), static_cast<long long>(r.llPacksKept * 2048),
                    static_cast<long long>(r.llBytesDropped));
    PrintTotals(r);
    std::printf("  %s\n", TerminalBar(r, style.nColumns - 3, style.bAscii).c_str());
}

} // namespace cli
} // namespace pellicor

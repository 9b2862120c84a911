// SPDX-License-Identifier: Zlib
#include "DamageMap.h"

#include <algorithm>

#include "MapAssets.h"
#include "MapBar.h"
#include "MapText.h"
#include "Units.h"

namespace pellicor {
namespace cli {

// Nothing but what is inline may load: the page is read offline, and a
// name that slipped through escaping could still fetch nothing.
static const char kPolicy[] = "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'";
// Shown in place of a value that is not known. It goes into the page unescaped, so it has to come
// out as UTF-8, the charset the page declares.
static const char kDash[] = "\u2014";

// Plain digits without grouping, so that one string serves both the visible cell and the data
// attribute of a row.
static std::string Number(int64_t ll)
{
    return std::to_string(static_cast<long long>(ll));
}

// Only exactly one takes the singular; zero is told with the plural.
static std::string Plural(size_t n, const char *pszOne, const char *pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

// Works on a copy, since the caller's page is const. Table merges the three lists by offset and
// needs each one ascending; the stable sort keeps entries at one offset in the order the caller
// gave them. The decoded stretches and the other findings keep their order.
static MapTrack Sorted(const MapTrack &track)
{
    MapTrack t = track;
    std::stable_sort(t.vStretches.begin(), t.vStretches.end(),
                     [](const DamageStretch &a, const DamageStretch &b) { return a.llOffset < b.llOffset; });
    std::stable_sort(t.vJumps.begin(), t.vJumps.end(),
                     [](const MapJump &a, const MapJump &b) { return a.llOffset < b.llOffset; });
    std::stable_sort(t.vFindings.begin(), t.vFindings.end(),
                     [](const MapFinding &a, const MapFinding &b) { return a.stretch.llOffset < b.stretch.llOffset; });
    return t;
}

// An empty optional becomes a dash, so an unknown time is never shown as zero. The formatter is
// passed in because times and losses are worded differently.
static std::string Seconds(const std::optional<double> &d, std::string (*pfnFormat)(double))
{
    return d ? pfnFormat(*d) : std::string(kDash);
}

// One placed stretch or finding is enough to give the whole table its "where" column. Jumps are
// not asked, as MapJump carries no place.
static bool KnowsPlace(const MapTrack &t)
{
    for (const DamageStretch &s : t.vStretches)
        if (s.place.nTitle > 0)
            return true;
    for (const MapFinding &f : t.vFindings)
        if (f.stretch.place.nTitle > 0)
            return true;
    return false;
}

// Numbers of zero or below mean unknown. Without a title the chapter and cell are not looked at
// and a dash is returned; title 1, chapter 4, cell 0 gives "title 1, chapter 4".
static std::string Place(const TitlePlace &place)
{
    if (place.nTitle <= 0)
        return kDash;
    std::string str = "title " + std::to_string(place.nTitle);
    if (place.nChapter > 0)
        str += ", chapter " + std::to_string(place.nChapter);
    if (place.nCell > 0)
        str += ", cell " + std::to_string(place.nCell);
    return str;
}

// The counts and sizes the page can tell from the stretches themselves.
static std::string Totals(const MapTrack &t)
{
    // The order in which the kinds are told, whatever their offsets. A stretch whose MapKindOf is
    // none of these four gets no count here.
    static const MapStretchKind kOrder[] = {MAP_DAMAGED, MAP_UNREADABLE, MAP_UNREAD, MAP_SALVAGED};
    std::string str;
    double dLost = 0;
    // Kept apart from the sum, so that a known loss of zero is still told while a loss nobody
    // knows is left out.
    bool bLostKnown = false;
    for (MapStretchKind e : kOrder) {
        size_t n = 0;
        int64_t llBytes = 0;
        for (const DamageStretch &s : t.vStretches)
            if (MapKindOf(s.eKind) == e) {
                ++n;
                llBytes += s.llLength;
            }
        if (n)
            str += (str.empty() ? "" : "; ") + std::to_string(n) + " " + KindName(e) +
                   (n == 1 ? " stretch, " : " stretches, ") + GroupedNumber(llBytes) + " bytes";
    }
    // Losses are added over the stretches and the jumps alike; the findings add nothing to the
    // sum.
    for (const DamageStretch &s : t.vStretches)
        if (const std::optional<double> d = LostOf(t, s)) {
            dLost += *d;
            bLostKnown = true;
        }
    for (const MapJump &j : t.vJumps)
        if (const std::optional<double> d = LostOf(t, j)) {
            dLost += *d;
            bLostKnown = true;
        }
    if (!t.vJumps.empty())
        str += (str.empty() ? "" : "; ") + Plural(t.vJumps.size(), "clock jump", "clock jumps");
    // Findings outside the track's sectors are counted too, though they get no row, so this number
    // can be higher than the finding rows in the table.
    const size_t nFindings = t.vFindings.size() + t.vOtherFindings.size();
    if (nFindings)
        str += (str.empty() ? "" : "; ") + Plural(nFindings, "navigation finding", "navigation findings");
    if (str.empty())
        return "no damage, no clock jump";
    if (bLostKnown)
        str += "; lost about " + LostTime(dLost) +
               (t.bTimed ? " of " + FormatPlayTime(t.dDurationSeconds) : std::string());
    return str;
}

// Puts the text in as it is: whoever passes words from outside must escape them first, as the row
// functions do with their notes.
static std::string Cell(const std::string &strText)
{
    return "<td>" + strText + "</td>";
}

// Serves damage stretches and navigation findings alike; they differ only in the id and the note
// handed in. bPlace must be the value the table's columns were built with, or the cells would
// shift against the header.
static std::string StretchRow(const MapTrack &t, const DamageStretch &s, const std::string &strId, size_t nRow,
                              bool bPlace, const std::string &strNote)
{
    const char *pszKind = KindName(MapKindOf(s.eKind));
    const std::string strOffset = Number(s.llOffset), strLength = Number(s.llLength);
    std::string row = "<tr id=\"" + strId + "\" data-kind=\"" + pszKind + "\" data-offset=\"" + strOffset +
                      "\" data-length=\"" + strLength + "\">";
    row += Cell(std::to_string(nRow)) + Cell(pszKind) + Cell(strOffset) + Cell(strLength) +
           Cell(Seconds(TimeOf(t, s), FormatPlayTime)) + Cell(Seconds(LostOf(t, s), LostTime));
    if (bPlace)
        row += Cell(Place(s.place));
    return row + Cell(EscapeHtml(strNote)) + "</tr>\n";
}

// A jump has a position but no length, so the bytes cell holds a dash and the row carries no
// data-length attribute.
static std::string JumpRow(const MapTrack &t, const MapJump &j, const std::string &strId, size_t nRow, bool bPlace)
{
    const std::string strOffset = Number(j.llOffset);
    std::string row = "<tr id=\"" + strId + "\" data-kind=\"jump\" data-offset=\"" + strOffset + "\">";
    row += Cell(std::to_string(nRow)) + Cell("clock jump") + Cell(strOffset) + Cell(kDash) +
           Cell(Seconds(TimeOf(t, j), FormatPlayTime)) + Cell(Seconds(LostOf(t, j), LostTime));
    // The dash keeps the number of cells equal to that of the stretch rows when the table has a
    // "where" column.
    if (bPlace)
        row += Cell(kDash);
    return row + Cell(EscapeHtml(j.strNote)) + "</tr>\n";
}

// The table is cut into chunks of kChunkRows rows, each a table of its
// own that the browser lays out only once it scrolls into view: one table
// of ten thousand rows takes chromium a second to lay out, the chunks a
// tenth of that. Fixed columns keep the chunks aligned.
static const size_t kChunkRows = 250;
// What a chunk is thought to measure before it is laid out.
static const int kRowPixels = 25;

// Opens a chunk that the caller must close. The estimated height holds its place while it is not
// laid out: 250 rows give 6250 pixels, a last chunk of 10 rows gives 250.
static std::string ChunkStart(size_t nRows, const std::string &strColumns)
{
    return "<div class=\"chunk\" style=\"contain-intrinsic-size: auto " + std::to_string(nRows * kRowPixels) +
           "px\">\n<table class=\"list\">" + strColumns + "<tbody>\n";
}

// Every stretch and jump in source order; at one offset the stretch comes
// first (a jump sits at the pack after the damage before it).
static std::string Table(const MapTrack &t, const std::string &strId)
{
    const bool bPlace = KnowsPlace(t);
    // The header table and the chunks are separate tables, so they all get this same column group;
    // its optional column has to follow bPlace just as the header and the rows do.
    const std::string strColumns =
        "<colgroup><col class=\"c-row\"><col class=\"c-kind\"><col class=\"c-offset\"><col class=\"c-bytes\">"
        "<col class=\"c-time\"><col class=\"c-lost\">" +
        std::string(bPlace ? "<col class=\"c-where\">" : "") + "<col></colgroup>";
    const size_t nStretches = t.vStretches.size(), nJumps = t.vJumps.size(), nFindings = t.vFindings.size();
    const size_t nRows = nStretches + nJumps + nFindings;
    std::string out = "<div class=\"list\" id=\"" + strId + "-list\">\n<table class=\"list\">" + strColumns +
                      "<thead><tr><th>#</th><th>kind</th><th>offset</th><th>bytes</th><th>time</th><th>lost</th>" +
                      std::string(bPlace ? "<th>where</th>" : "") + "<th>note</th></tr></thead></table>\n";
    // At one offset: the stretch, the jump, then what a player meets there.
    const int64_t llEnd = INT64_MAX;
    // Cursors into the sorted stretches, jumps and findings. Each pass of the loop writes one row
    // and moves one cursor, so their sum is the number of rows done.
    size_t s = 0, j = 0, n = 0;
    while (s + j + n < nRows) {
        const size_t nDone = s + j + n;
        // At every 250th row the chunk before is closed, except at the first row, and a new one
        // opened. 600 rows start chunks at 0, 250 and 500, with 250, 250 and 100 rows.
        if (nDone % kChunkRows == 0)
            out += (nDone ? "</tbody></table>\n</div>\n" : "") +
                   ChunkStart(std::min(kChunkRows, nRows - nDone), strColumns);
        // A list that is used up counts as lying at the far end, so the others go first. The index
        // checks in the branches below still guard the access, since a comparison may also hold
        // for equal offsets.
        const int64_t llStretch = s < nStretches ? t.vStretches[s].llOffset : llEnd;
        const int64_t llJump = j < nJumps ? t.vJumps[j].llOffset : llEnd;
        const int64_t llFinding = n < nFindings ? t.vFindings[n].stretch.llOffset : llEnd;
        // The "<=" settles ties: with a stretch, a jump and a finding all at offset 4096, the
        // stretch wins this pass, the jump the next and the finding the last.
        if (s < nStretches && llStretch <= llJump && llStretch <= llFinding) {
            const DamageStretch &x = t.vStretches[s];
            // The id holds the index within the sorted stretches, while the visible row number
            // runs on over all three lists: the first stretch after two jumps is "t0-s0" but row
            // 3.
            out += StretchRow(t, x, strId + "-s" + std::to_string(s), nDone + 1, bPlace, x.pszNote);
            ++s;
        } else if (j < nJumps && llJump <= llFinding) {
            out += JumpRow(t, t.vJumps[j], strId + "-j" + std::to_string(j), nDone + 1, bPlace);
            ++j;
        } else {
            const MapFinding &f = t.vFindings[n];
            out += StretchRow(t, f.stretch, strId + "-n" + std::to_string(n), nDone + 1, bPlace, f.strText);
            ++n;
        }
    }
    // Closes the last chunk and then the list around it. This needs at least one row, as the loop
    // opens the first chunk; Track calls Table only when there is one.
    return out + "</tbody></table>\n</div>\n</div>\n";
}

static std::string Track(const MapTrack &track, size_t nIndex)
{
    // Sorted once, before the bar and the table are made, so that both are given the same order
    // and an index means the same entry in each.
    const MapTrack t = Sorted(track);
    // Taken from the track's position in the page, not its label, so ids stay unique even when two
    // labels are alike.
    const std::string strId = "t" + std::to_string(nIndex);
    std::string out = "<section class=\"track\" id=\"" + strId + "\">\n<h2>" + EscapeHtml(t.strLabel) + "</h2>\n";
    std::string strFacts = GroupedNumber(t.llSize) + " bytes (" + FormatBytes(t.llSize) + ")";
    if (t.bTimed)
        strFacts += ", " + FormatPlayTime(t.dDurationSeconds) + " of playback";
    strFacts += UsesPlayTime(t) ? "; the bar runs in playback time" : "; the bar runs by byte offset";
    out += "<p class=\"facts\">" + strFacts + "</p>\n<ul class=\"summary\">\n";
    for (const std::string &strLine : t.vSummary)
        out += "<li>" + EscapeHtml(strLine) + "</li>\n";
    for (const std::string &strLine : t.vOtherFindings)
        out += "<li>" + EscapeHtml(strLine) + "</li>\n";
    out += "<li class=\"totals\">" + EscapeHtml(Totals(t)) + "</li>\n</ul>\n";
    const std::string strBar = MapBarSvg(t, strId);
    // Without a bar there is nothing to point at, so the hint and its details box are left out
    // with it.
    if (!strBar.empty())
        out += strBar + "<div class=\"details\" aria-live=\"polite\">Point at or click a mark on the bar for its "
                        "details.</div>\n";
    // Decoded stretches and findings outside the sectors get no rows, so a track with only those
    // has no table.
    if (!t.vStretches.empty() || !t.vJumps.empty() || !t.vFindings.empty())
        out += Table(t, strId);
    return out + "</section>\n";
}

// The paragraph is left open here, so that the optional entries can follow before kLegendEnd
// closes it.
static const char kLegend[] =
    "<p class=\"legend\"><span><i class=\"good\"></i>good</span><span><i class=\"k-damaged\"></i>damaged "
    "(dropped)</span><span><i class=\"k-unreadable\"></i>unreadable (read as zeros)</span><span><i "
    "class=\"k-unread\"></i>not read</span><span><i class=\"k-salvaged\"></i>salvaged (rebuilt)</span><span><i "
    "class=\"k-jump\"></i>clock jump</span><span><i class=\"k-chapter\"></i>chapter</span>";
static const char kLegendNavigation[] = "<span><i class=\"k-navigation\"></i>a player stops or goes astray</span>";
static const char kLegendDecoded[] = "<span><i class=\"k-decoded\"></i>pictures or audio broken (decoding)</span>";
static const char kLegendEnd[] = "</p>\n";

// A page of files that no navigation check found fault with is as it was
// before there was one: the findings' style and legend only come with them.
static bool HasFindings(const DamageMapPage &page)
{
    // vOtherFindings is not asked: those are plain list items in Track and use no mark that would
    // need the extra style or legend.
    for (const MapTrack &t : page.vTracks)
        if (!t.vFindings.empty())
            return true;
    return false;
}

// Builds the page as one string: head with policy and styles, legend, one section per track,
// footer, script. A page without tracks still gives a complete document.
std::string DamageMapHtml(const DamageMapPage &page)
{
    // Escaped once and used twice, in the document's title and in its heading.
    const std::string strTitle = EscapeHtml(page.strTitle);
    const bool bFindings = HasFindings(page);
    bool bDecoded = false;
    for (const MapTrack &t : page.vTracks)
        bDecoded = bDecoded || !t.vDecoded.empty();
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                      std::string(kPolicy) +
                      "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                      strTitle + "</title>\n<style>" + kMapStyle + "</style>\n" +
                      (bFindings ? "<style>" + std::string(kNavigationStyle) + "</style>\n" : std::string()) +
                      (bDecoded ? "<style>" + std::string(kDecodedStyle) + "</style>\n" : std::string()) +
                      "</head>\n<body>\n<h1>" + strTitle + "</h1>\n" + kLegend + (bFindings ? kLegendNavigation : "") +
                      (bDecoded ? kLegendDecoded : "") + kLegendEnd;
    for (size_t i = 0; i < page.vTracks.size(); ++i)
        out += Track(page.vTracks[i], i);
    // The script stands after the tracks, so the bars and tables are already in the document when
    // it runs.
    return out + "<footer>Offsets are bytes from the start of each file or title set.</footer>\n<script>" + kMapScript +
           "</script>\n</body>\n</html>\n";
}

} // namespace cli
} // namespace pellicor

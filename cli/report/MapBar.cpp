// SPDX-License-Identifier: Zlib
#include "MapBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "MapText.h"
#include "Units.h"

namespace pellicor {
namespace cli {

// The bar's rows, top down: jump markers, the bar, chapter ticks, the axis.
static const double kBarTop = 14;
static const double kBarHeight = 30;
static const double kTickLength = 7;
// Works out at 14 + 30 + 7 + 13 = 64, which puts the drawing's height at 68.
static const double kLabelBaseline = kBarTop + kBarHeight + kTickLength + 13;
static const double kHeight = kLabelBaseline + 4;
// When stretches share a pixel, the one drawn is the worst of them.
static const MapStretchKind kWorstFirst[] = {MAP_DAMAGED, MAP_UNREAD, MAP_UNREADABLE, MAP_SALVAGED};
// The length of Mark::anKinds, which Marks() indexes with what its kind function returns, so those
// values must stay below it.
static const int kKinds = 4;
// A one-pixel mark in red on green is hard to see and harder to point at.
static const double kThinnest = 2;
static const double kPalest = 0.35;

// Chooses the bar's axis. Time stamps alone are not enough: positions are divided by the extent,
// so without a positive duration the bar falls back to byte offsets, while the titles can still
// tell times.
bool UsesPlayTime(const MapTrack &track)
{
    return track.bTimed && track.dDurationSeconds > 0;
}

// A kind without a case of its own, a missing stretch for one, is drawn and named as damaged.
MapStretchKind MapKindOf(DamageKind eKind)
{
    switch (eKind) {
    case DAMAGE_UNREADABLE: return MAP_UNREADABLE;
    case DAMAGE_UNREAD: return MAP_UNREAD;
    case DAMAGE_SALVAGED: return MAP_SALVAGED;
    case DAMAGE_NAVIGATION: return MAP_NAVIGATION;
    default: return MAP_DAMAGED;
    }
}

// Empty when the track kept no time stamps, so callers leave the time out instead of printing a 0
// that was never measured.
std::optional<double> TimeOf(const MapTrack &track, const DamageStretch &s)
{
    return track.bTimed ? std::optional<double>(s.dTime) : std::nullopt;
}

// Salvaged and navigation entries have no loss even on a timed track. On a time axis a salvaged
// stretch therefore has no width of its own and is drawn at kThinnest.
std::optional<double> LostOf(const MapTrack &track, const DamageStretch &s)
{
    return track.bTimed && s.eKind != DAMAGE_SALVAGED && s.eKind != DAMAGE_NAVIGATION ? std::optional<double>(s.dLost)
                                                                                      : std::nullopt;
}

std::optional<double> TimeOf(const MapTrack &track, const MapJump &j)
{
    return track.bTimed ? std::optional<double>(j.dSeconds) : std::nullopt;
}

std::optional<double> LostOf(const MapTrack &track, const MapJump &j)
{
    return track.bTimed ? std::optional<double>(j.dLostSeconds) : std::nullopt;
}

const char *KindName(MapStretchKind eKind)
{
    switch (eKind) {
    case MAP_DAMAGED: return "damaged";
    case MAP_UNREADABLE: return "unreadable";
    case MAP_UNREAD: return "unread";
    case MAP_NAVIGATION: return "navigation";
    default: return "salvaged";
    }
}

// Two decimals are enough for SVG coordinates and opacities, and keep a page with many marks
// small.
static std::string Num(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", d);
    return buf;
}

namespace {

// Where the track's positions (bytes or seconds) fall on the bar.
struct Scale {
    // dExtent must be above 0, which MapBarSvg() checks before it draws. Positions outside the
    // track are clamped to the bar's ends: half the extent gives half of kBarWidth, twice the
    // extent the right edge.
    bool bTime;
    double dExtent;
    double X(double dPos) const { return std::min(std::max(dPos / dExtent * kBarWidth, 0.0), double(kBarWidth)); }
};

// One thing drawn for one or more neighbours sharing pixels.
struct Mark {
    double dX0, dX1;
    double dColumnEnd; // the first whole pixel it leaves free
    double dCover;     // of the pixels drawn, how many the items themselves fill
    // The items are neighbours in the track's list, so a first index and a count are enough to
    // find them and their table rows again.
    size_t nFirst, nCount;
    int anKinds[kKinds];
};

} // namespace

// Groups items (at dX0..dX1 each, in order) whose pixels touch.
template <typename Item, typename Span>
static std::vector<Mark> Marks(const std::vector<Item> &vItems, Span span, int (*pfnKind)(const Item &))
{
    // One pass that compares each item with the last mark only, so the items must come in the
    // order of their positions.
    std::vector<Mark> vMarks;
    for (size_t i = 0; i < vItems.size(); ++i) {
        double dX0, dX1;
        span(vItems[i], dX0, dX1);
        const double dColumn = std::floor(dX0);
        // An item takes at least one whole column, even with no width: one at 10.0 to 10.0 ends at
        // 11. After an item at 10.2 to 10.6, which also ends at 11, one starting at 10.9 joins the
        // mark and one at 11.0 starts a new one.
        const double dColumnEnd = std::max(dColumn + 1, std::ceil(dX1));
        if (vMarks.empty() || dColumn >= vMarks.back().dColumnEnd) {
            // Cover and count start at 0 because the lines after the branch add the first item
            // just as they add later ones.
            vMarks.push_back(Mark{dX0, dX1, dColumnEnd, 0, i, 0, {0, 0, 0, 0}});
        } else {
            Mark &m = vMarks.back();
            m.dX0 = std::min(m.dX0, dX0);
            m.dX1 = std::max(m.dX1, dX1);
            m.dColumnEnd = std::max(m.dColumnEnd, dColumnEnd);
        }
        // Sums the true widths, not the whole columns, so gaps between merged items make the mark
        // paler. Overlapping items count twice; DrawStretches() caps the result at full opacity.
        vMarks.back().dCover += dX1 - dX0;
        ++vMarks.back().nCount;
        ++vMarks.back().anKinds[pfnKind(vItems[i])];
    }
    return vMarks;
}

// Adapts MapKindOf() to the int function pointer that Marks() takes.
static int StretchKind(const DamageStretch &s)
{
    return int(MapKindOf(s.eKind));
}

// Jumps come in one kind, so all are counted in the first slot, which DrawJumps() does not read.
static int JumpKind(const MapJump &)
{
    return 0;
}

static int FindingKind(const MapFinding &)
{
    return 0;
}

static std::string Where(int64_t llOffset, const std::optional<double> &dSeconds)
{
    std::string s = "offset " + std::to_string(static_cast<long long>(llOffset));
    if (dSeconds)
        s += ", at " + FormatPlayTime(*dSeconds);
    return s;
}

// The tooltip of a mark that stands for a single stretch. pszNote must not be null: its first
// character is read to see whether there is a note.
static std::string StretchTitle(const MapTrack &track, const DamageStretch &s)
{
    std::string t = std::string(KindName(MapKindOf(s.eKind))) + ": " +
                    std::to_string(static_cast<long long>(s.llLength)) + " bytes at " +
                    Where(s.llOffset, TimeOf(track, s));
    // Tests whether a loss is known, not whether it is above 0: a measured loss of 0 is still
    // told.
    if (const std::optional<double> dLost = LostOf(track, s))
        t += ", lost " + LostTime(*dLost);
    if (*s.pszNote)
        t += " (" + std::string(s.pszNote) + ")";
    return t;
}

// Sums up a merged mark, for example "4 stretches: 3 damaged, 1 salvaged; offsets ...". The kinds
// follow kWorstFirst, so the first one named is also the one that colours the mark.
static std::string MergedTitle(const MapTrack &track, const Mark &m)
{
    const std::vector<DamageStretch> &v = track.vStretches;
    std::string t = std::to_string(m.nCount) + " stretches:";
    const char *pszSep = " ";
    for (MapStretchKind e : kWorstFirst)
        if (m.anKinds[e]) {
            t += pszSep + std::to_string(m.anKinds[e]) + " " + KindName(e);
            pszSep = ", ";
        }
    const DamageStretch &a = v[m.nFirst];
    // The range ends where the last stretch in the list ends, which relies on the same source
    // order as the grouping.
    const DamageStretch &b = v[m.nFirst + m.nCount - 1];
    t += "; offsets " + std::to_string(static_cast<long long>(a.llOffset)) + " to " +
         std::to_string(static_cast<long long>(b.llOffset + b.llLength));
    // On the clock a stretch is as long as its loss. A salvaged one has none, so the range then
    // ends at its start.
    if (track.bTimed)
        t += ", " + FormatPlayTime(a.dTime) + " to " + FormatPlayTime(b.dTime + LostOf(track, b).value_or(0));
    return t;
}

// Ties a mark to its table rows for the page's script: "t0-s12" with a count of 3 stands for rows
// t0-s12 to t0-s14. The script splits the id one letter after the last dash, so the prefix must
// end in a dash and a single letter.
static std::string MarkAttributes(const Mark &m, const std::string &strRowPrefix)
{
    return " data-first=\"" + strRowPrefix + std::to_string(m.nFirst) + "\" data-count=\"" + std::to_string(m.nCount) +
           "\" tabindex=\"0\"";
}

static void DrawStretches(const MapTrack &track, const Scale &scale, const std::string &strId, std::string &out)
{
    // On a time axis a stretch is as wide as the playback time it cost, on a byte axis as its
    // length.
    auto span = [&scale, &track](const DamageStretch &s, double &dX0, double &dX1) {
        const double dStart = scale.bTime ? s.dTime : double(s.llOffset);
        const double dLength = scale.bTime ? LostOf(track, s).value_or(0) : double(s.llLength);
        dX0 = scale.X(dStart);
        // A negative loss would put the end before the start and take away from the mark's cover.
        dX1 = scale.X(dStart + std::max(dLength, 0.0));
    };
    for (const Mark &m : Marks(track.vStretches, span, &StretchKind)) {
        MapStretchKind eKind = MAP_SALVAGED;
        // The first kind present wins, so one damaged stretch among many salvaged ones still
        // colours the whole mark as damaged.
        for (MapStretchKind e : kWorstFirst)
            if (m.anKinds[e]) {
                eKind = e;
                break;
            }
        const double dWidth = std::max(m.dX1 - m.dX0, kThinnest);
        // A widened mark at the right end is moved left so that it stays inside the bar.
        const double dX = std::min(m.dX0, kBarWidth - dWidth);
        // Drawn wider than it is, a mark is paler: a few bytes lost here
        // and there should not look like a stretch gone whole.
        const double dOpacity = std::min(std::max(m.dCover / dWidth, kPalest), 1.0);
        const std::string strTitle =
            m.nCount == 1 ? StretchTitle(track, track.vStretches[m.nFirst]) : MergedTitle(track, m);
        out += "<rect class=\"mark k-" + std::string(KindName(eKind)) + (m.nCount > 1 ? " merged" : "") + "\" x=\"" +
               Num(dX) + "\" y=\"" + Num(kBarTop) + "\" width=\"" + Num(dWidth) + "\" height=\"" + Num(kBarHeight) +
               "\"" + (dOpacity < 1 ? " fill-opacity=\"" + Num(dOpacity) + "\"" : std::string()) +
               MarkAttributes(m, strId + "-s") + "><title>" + EscapeHtml(strTitle) + "</title></rect>\n";
    }
}

// Jumps have a place but no width, so they merge only when they fall into the same pixel column. A
// merged marker tells just the count and the first offset; loss and note are given for a single
// jump.
static void DrawJumps(const MapTrack &track, const Scale &scale, const std::string &strId, std::string &out)
{
    auto span = [&scale](const MapJump &j, double &dX0, double &dX1) {
        dX0 = dX1 = scale.X(scale.bTime ? j.dSeconds : double(j.llOffset));
    };
    for (const Mark &m : Marks(track.vJumps, span, &JumpKind)) {
        const MapJump &j = track.vJumps[m.nFirst];
        std::string strTitle = m.nCount == 1 ? "clock jump at " + Where(j.llOffset, TimeOf(track, j))
                                             : std::to_string(m.nCount) + " clock jumps from offset " +
                                                   std::to_string(static_cast<long long>(j.llOffset));
        if (m.nCount == 1 && track.bTimed)
            strTitle += ", lost " + LostTime(j.dLostSeconds);
        if (m.nCount == 1 && !j.strNote.empty())
            strTitle += " (" + j.strNote + ")";
        // Keeps the two-wide line whole at both ends of the bar.
        const double dX = std::min(std::max(m.dX0, 1.0), kBarWidth - 1.0);
        // The path is a triangle pointing down: from (dX - 5, 1) ten to the right, then to its tip
        // at y = 12, where the line begins.
        out += "<g class=\"mark jump\"" + MarkAttributes(m, strId + "-j") + "><title>" + EscapeHtml(strTitle) +
               "</title><line x1=\"" + Num(dX) + "\" x2=\"" + Num(dX) + "\" y1=\"" + Num(kBarTop - 2) + "\" y2=\"" +
               Num(kBarTop + kBarHeight) + "\"/><path d=\"M" + Num(dX - 5) + " 1h10l-5 " + Num(kBarTop - 3) +
               "z\"/></g>\n";
    }
}

// A finding is a stop sign over the bar, its post down through it: it
// costs no time, so it has no width, and the damage under it stays seen.
static void DrawFindings(const MapTrack &track, const Scale &scale, const std::string &strId, std::string &out)
{
    auto span = [&scale](const MapFinding &f, double &dX0, double &dX1) {
        // Both ends are the same point, so findings merge only within one pixel column.
        dX0 = dX1 = scale.X(scale.bTime ? f.stretch.dTime : double(f.stretch.llOffset));
    };
    for (const Mark &m : Marks(track.vFindings, span, &FindingKind)) {
        const MapFinding &f = track.vFindings[m.nFirst];
        const std::string strTitle = m.nCount == 1
                                         ? f.strText + " (" + Where(f.stretch.llOffset, TimeOf(track, f.stretch)) + ")"
                                         : std::to_string(m.nCount) + " navigation findings from offset " +
                                               std::to_string(static_cast<long long>(f.stretch.llOffset));
        // The sign is ten wide, so its centre stays five away from either end.
        const double dX = std::min(std::max(m.dX0, 5.0), kBarWidth - 5.0);
        out += "<g class=\"mark nav\"" + MarkAttributes(m, strId + "-n") + "><title>" + EscapeHtml(strTitle) +
               "</title><line x1=\"" + Num(dX) + "\" x2=\"" + Num(dX) + "\" y1=\"" + Num(kBarTop - 2) + "\" y2=\"" +
               Num(kBarTop + kBarHeight) + "\"/><rect x=\"" + Num(dX - 5) + "\" y=\"1\" width=\"10\" height=\"" +
               Num(kBarTop - 4) + "\"/></g>\n";
    }
}

// What the decode check found is a band along the foot of the bar: the
// bytes are there, the pictures are not right, and the damage above it
// stays seen.
static void DrawDecoded(const MapTrack &track, const Scale &scale, const std::string &strId, std::string &out)
{
    // These are not grouped: every entry drawn gets its own rectangle, with its index in the list
    // as its id even when earlier ones were skipped.
    for (size_t i = 0; i < track.vDecoded.size(); ++i) {
        const MapDecoded &d = track.vDecoded[i];
        // A negative offset means the place in bytes is not known. Such an entry can be drawn only
        // on a time axis.
        if (!scale.bTime && d.llOffset < 0)
            continue;
        const double dX0 = scale.X(scale.bTime ? d.dStart : double(d.llOffset));
        // No length in bytes is at hand, so on a byte axis the band is only kThinnest wide.
        const double dX1 = scale.bTime ? scale.X(d.dEnd) : dX0;
        out += "<rect class=\"mark decoded\" id=\"" + strId + "-d" + std::to_string(i) + "\" x=\"" + Num(dX0) +
               "\" y=\"" + Num(kBarTop + kBarHeight * 2 / 3) + "\" width=\"" + Num(std::max(dX1 - dX0, kThinnest)) +
               "\" height=\"" + Num(kBarHeight / 3) + "\"><title>" + EscapeHtml(d.strText) + "</title></rect>\n";
    }
}

// Chapters are known by their time alone, so a byte axis shows none.
static void DrawChapters(const MapTrack &track, const Scale &scale, std::string &out)
{
    if (!scale.bTime)
        return;
    // Scale::X() never goes below 0, so -1 matches no column and the first chapter is always
    // drawn.
    double dLastColumn = -1;
    for (size_t i = 0; i < track.vChapterSeconds.size(); ++i) {
        const double dX = scale.X(track.vChapterSeconds[i]);
        // Chapters that share a pixel column with the last one drawn are left out. The title still
        // counts with i + 1, so the numbers of the others do not shift.
        if (std::floor(dX) == dLastColumn)
            continue;
        dLastColumn = std::floor(dX);
        out += "<line class=\"chapter\" x1=\"" + Num(dX) + "\" x2=\"" + Num(dX) + "\" y1=\"" +
               Num(kBarTop + kBarHeight) + "\" y2=\"" + Num(kBarTop + kBarHeight + kTickLength) + "\"><title>chapter " +
               std::to_string(i + 1) + " at " + FormatPlayTime(track.vChapterSeconds[i]) + "</title></line>\n";
    }
}

// Round steps, about six of them along the bar.
static double AxisStep(const Scale &scale)
{
    static const double kTimeSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000};
    // For a title of two hours this is 1200 s; the next step up is 1800, which gives ticks at 0,
    // 30, 60, 90 and 120 minutes.
    const double dWanted = scale.dExtent / 6;
    if (scale.bTime) {
        for (double d : kTimeSteps)
            if (d >= dWanted)
                return d;
        // Past 30 hours no step is long enough; the longest is used and the bar gets more ticks.
        return kTimeSteps[sizeof kTimeSteps / sizeof kTimeSteps[0] - 1];
    }
    // The power of ten at or below the wanted step, at least 1. For 4,700,000,000 bytes the wanted
    // step is about 783 million, the power 100 million, and the first multiple that reaches it is
    // 1,000 million.
    const double dPower = std::pow(10.0, std::floor(std::log10(std::max(dWanted, 1.0))));
    for (double d : {1.0, 2.0, 5.0, 10.0})
        if (d * dPower >= dWanted)
            return d * dPower;
    return 10 * dPower;
}

static void DrawAxis(const Scale &scale, std::string &out)
{
    const double dStep = AxisStep(scale);
    // The small allowance keeps the last tick when the steps add up to slightly more than the
    // extent through rounding.
    for (double dPos = 0; dPos <= scale.dExtent * 1.0000001; dPos += dStep) {
        const double dX = scale.X(dPos);
        // Near an end the label grows inwards from its tick, as a centred one would be cut off at
        // the edge of the drawing.
        const char *pszAnchor = dX < 30 ? "start" : dX > kBarWidth - 30 ? "end" : "middle";
        const std::string strLabel = scale.bTime ? FormatDuration(dPos) : FormatBytes(int64_t(dPos));
        out += "<line class=\"tick\" x1=\"" + Num(dX) + "\" x2=\"" + Num(dX) + "\" y1=\"" + Num(kBarTop + kBarHeight) +
               "\" y2=\"" + Num(kBarTop + kBarHeight + 3) + "\"/><text class=\"axis\" x=\"" + Num(dX) + "\" y=\"" +
               Num(kLabelBaseline) + "\" text-anchor=\"" + pszAnchor + "\">" + strLabel + "</text>\n";
    }
}

// Returns the whole bar as one SVG element, or an empty string when there is nothing to scale by.
// strId prefixes the ids and row links of this track, so it must differ between the tracks of a
// page and match the ids of its table rows.
std::string MapBarSvg(const MapTrack &track, const std::string &strId)
{
    Scale scale;
    scale.bTime = UsesPlayTime(track);
    scale.dExtent = scale.bTime ? track.dDurationSeconds : double(track.llSize);
    // A stretch may reach past the file's size. The byte axis then grows to hold it: with a size
    // of 1000 and a stretch of 300 bytes at 900, it runs to 1200.
    for (const DamageStretch &s : track.vStretches)
        if (!scale.bTime)
            scale.dExtent = std::max(scale.dExtent, double(s.llOffset + s.llLength));
    // Stops before Scale::X() would divide by 0; written this way round, the test catches NaN too.
    if (!(scale.dExtent > 0))
        return std::string();

    std::string out = "<svg class=\"bar\" id=\"" + strId + "-bar\" viewBox=\"0 0 " + std::to_string(kBarWidth) + " " +
                      Num(kHeight) + "\" role=\"img\" aria-label=\"" +
                      (scale.bTime ? "damage by playback time" : "damage by byte offset") + "\" data-layout=\"" +
                      (scale.bTime ? "time" : "bytes") + "\">\n";
    out += "<rect class=\"good\" x=\"0\" y=\"" + Num(kBarTop) + "\" width=\"" + std::to_string(kBarWidth) +
           "\" height=\"" + Num(kBarHeight) + "\"/>\n";
    // SVG paints in document order, so each layer covers the ones before it: stretches over the
    // good bar, then jumps, findings and the decode band on top.
    DrawStretches(track, scale, strId, out);
    DrawJumps(track, scale, strId, out);
    DrawFindings(track, scale, strId, out);
    DrawDecoded(track, scale, strId, out);
    DrawChapters(track, scale, out);
    DrawAxis(scale, out);
    return out + "</svg>\n";
}

} // namespace cli
} // namespace pellicor

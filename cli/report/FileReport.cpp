// SPDX-License-Identifier: Zlib
#include "FileReport.h"

#include <algorithm>

#include "Damage.h"

namespace pellicor {
namespace cli {

static const double kTicksPerSecond = 90000.0;
static const int64_t kClockModulus = int64_t(1) << 33;
// How far apart a step back and a step on of the clock are taken as packs
// with a wrong clock between right ones, not as a clock begun anew.
static const int64_t kGlitchBytes = 16 * 2048;

// The signed distance from llFrom to llTo on the 33-bit clock.
static int64_t Ticks(int64_t llFrom, int64_t llTo)
{
    int64_t d = (llTo - llFrom) & (kClockModulus - 1);
    return d >= kClockModulus / 2 ? d - kClockModulus : d;
}

namespace {

// The marks of one run, sorted out by what they are for.
struct Marks {
    std::vector<const PellicorExtClockMark *> vDamage;
    std::vector<const PellicorExtClockMark *> vJumps;
    const PellicorExtClockMark *pEnd = nullptr;
    int64_t llOrigin = -1; // the first PTS kept
};

// Known (offset, time) pairs of the copy, in source order, that the times
// of what carries no mark of its own are read between.
struct Anchor {
    int64_t llOffset;
    double dTime;
};

class Builder {
public:
    Builder(const RunResult &r, int64_t llFirstCellScr, FileReport &report)
        : m_r(r), m_llFirstCellScr(llFirstCellScr), m_report(report)
    {
    }
    void Build();
    void TimeChapters(const std::vector<disc::CellPlace> &vCells);
    void TimeMissing();
    void TimeFindings();

private:
    void SortMarks();
    double TimeOf(const PellicorExtClockMark *pMark) const;
    double LostByBytes(int64_t llLength) const;
    double TimeAt(int64_t llOffset) const;
    double StretchLost(DamageKind eKind, int64_t llLength, const PellicorExtClockMark *pMark) const;
    long RecordAt(int64_t llOffset) const;

    const RunResult &m_r;
    const int64_t m_llFirstCellScr;
    FileReport &m_report;
    Marks m_marks;
    double m_dSecondsPerByte = 0;
    std::vector<Anchor> m_vAnchors;
};

void Builder::SortMarks()
{
    for (const PellicorExtClockMark &m : m_r.vMarks) {
        if (m.nWhat == PELLICOR_EXT_MARK_DAMAGE)
            m_marks.vDamage.push_back(&m);
        else if (m.nWhat == PELLICOR_EXT_MARK_JUMP)
            m_marks.vJumps.push_back(&m);
        else if (m.nWhat == PELLICOR_EXT_MARK_END)
            m_marks.pEnd = &m;
        if (m.llPtsFirst >= 0)
            m_marks.llOrigin = m.llPtsFirst;
    }
    // Memory short while the run told them: times from the bytes instead.
    if (m_marks.vDamage.size() != m_r.vDamage.size())
        m_marks.vDamage.clear();
    if (m_marks.vJumps.size() != m_r.vJumps.size())
        m_marks.vJumps.clear();
}

double Builder::TimeOf(const PellicorExtClockMark *pMark) const
{
    if (!pMark || m_marks.llOrigin < 0)
        return -1;
    const int64_t llPts = pMark->llPtsAfter >= 0 ? pMark->llPtsAfter : pMark->llPtsLast;
    if (llPts < 0)
        return -1;
    return std::max<int64_t>(0, Ticks(m_marks.llOrigin, llPts)) / kTicksPerSecond;
}

// The engine's damage record that holds llOffset, or -1.
long Builder::RecordAt(int64_t llOffset) const
{
    const std::vector<DamageStretch> &v = m_r.vDamage;
    auto it = std::upper_bound(v.begin(), v.end(), llOffset,
                               [](int64_t ll, const DamageStretch &d) { return ll < d.llOffset; });
    if (it == v.begin())
        return -1;
    --it;
    return llOffset < it->llOffset + it->llLength ? long(it - v.begin()) : -1;
}

double Builder::LostByBytes(int64_t llLength) const
{
    return double(llLength) * m_dSecondsPerByte;
}

double Builder::TimeAt(int64_t llOffset) const
{
    if (m_vAnchors.empty())
        return 0;
    auto it = std::lower_bound(m_vAnchors.begin(), m_vAnchors.end(), llOffset,
                               [](const Anchor &a, int64_t ll) { return a.llOffset < ll; });
    if (it == m_vAnchors.end())
        return m_vAnchors.back().dTime;
    if (it == m_vAnchors.begin() || it->llOffset == llOffset)
        return it->dTime;
    const Anchor &a = *(it - 1);
    const Anchor &b = *it;
    return a.dTime + (b.dTime - a.dTime) * double(llOffset - a.llOffset) / double(b.llOffset - a.llOffset);
}

// The gap the source clock shows across a stretch, past the one pack's
// time it would step anyway; where the clock jumps, a step ahead is taken
// as what it says, a step back says nothing, and the bytes tell instead.
double Builder::StretchLost(DamageKind eKind, int64_t llLength, const PellicorExtClockMark *pMark) const
{
    if (eKind != DAMAGE_BETWEEN_PACKS || !pMark || pMark->llSourceScrBefore < 0 || pMark->llSourceScrAfter < 0)
        return LostByBytes(llLength);
    const int64_t llStep = Ticks(pMark->llSourceScrBefore, pMark->llSourceScrAfter);
    if (llStep < 0)
        return LostByBytes(llLength);
    return std::max<int64_t>(0, llStep - pMark->llPackTicks) / kTicksPerSecond;
}

void Builder::Build()
{
    SortMarks();
    const int64_t llKeptBytes = m_r.stats.llPacksWritten * 2048 - m_r.salvage.llPaddingBytes;
    if (m_marks.pEnd && m_marks.llOrigin >= 0 && m_marks.pEnd->llPtsLast >= 0) {
        m_report.bTimed = true;
        m_report.dDuration = std::max<int64_t>(0, Ticks(m_marks.llOrigin, m_marks.pEnd->llPtsLast)) / kTicksPerSecond;
    }
    if (llKeptBytes > 0)
        m_dSecondsPerByte = m_report.dDuration / double(llKeptBytes);

    m_report.vStretches = ListDamage(m_r);
    for (DamageStretch &s : m_report.vStretches) {
        s.bUnexamined = IsReadFailureTail(m_r, s);
        // A stretch the engine passed over between packs may be told in
        // pieces (where bytes were never read): each piece has its record's
        // mark and its share of the record's loss.
        const long nRecord = s.eKind == DAMAGE_BETWEEN_PACKS || s.eKind == DAMAGE_UNREAD ? RecordAt(s.llOffset) : -1;
        if (nRecord >= 0) {
            const DamageStretch &rec = m_r.vDamage[size_t(nRecord)];
            const PellicorExtClockMark *pMark =
                size_t(nRecord) < m_marks.vDamage.size() ? m_marks.vDamage[size_t(nRecord)] : nullptr;
            const double dTime = TimeOf(pMark);
            s.dTime = dTime >= 0 ? dTime : 0;
            s.dLost =
                StretchLost(DAMAGE_BETWEEN_PACKS, rec.llLength, pMark) * double(s.llLength) / double(rec.llLength);
        } else if (s.eKind == DAMAGE_BEFORE_FIRST_CELL) {
            // Bytes before the first cell are playback time only as far as
            // the clock there has run since its start: junk in front of a
            // title costs nothing of it.
            s.dTime = 0;
            const double dClock = m_llFirstCellScr >= 0 ? double(m_llFirstCellScr) / kTicksPerSecond : 0;
            s.dLost = std::min(LostByBytes(s.llLength), dClock);
        } else {
            s.dTime = m_report.dDuration;
            s.dLost = LostByBytes(s.llLength);
        }
    }
    for (size_t i = 0; i < m_r.vJumps.size(); ++i) {
        const JumpRecord &k = m_r.vJumps[i];
        const PellicorExtClockMark *pMark = i < m_marks.vJumps.size() ? m_marks.vJumps[i] : nullptr;
        ReportJump j = {k.llOffset, k.llPrevScr, k.llScr, 0, 0, false, TitlePlace()};
        const double dTime = TimeOf(pMark);
        j.dTime = dTime >= 0 ? dTime : 0;
        for (const DamageStretch &s : m_report.vStretches)
            if ((s.eKind == DAMAGE_BETWEEN_PACKS || (s.eKind == DAMAGE_UNREAD && !s.bUnexamined)) &&
                s.llOffset + s.llLength == k.llOffset)
                j.bAfterStretch = true;
        int64_t llStep = Ticks(k.llPrevScr, k.llScr);
        // A clock that stepped back a few packs before and now steps on
        // again (a pack or two with a wrong clock) lost no more than the
        // clock before the first step and after this one allow.
        if (i > 0 && k.llOffset - m_r.vJumps[i - 1].llOffset <= kGlitchBytes &&
            Ticks(m_r.vJumps[i - 1].llPrevScr, m_r.vJumps[i - 1].llScr) < 0)
            llStep = std::min(llStep, Ticks(m_r.vJumps[i - 1].llPrevScr, k.llScr) -
                                          (pMark ? pMark->llPackTicks : 0) *
                                              ((k.llOffset - m_r.vJumps[i - 1].llOffset) / 2048));
        if (!j.bAfterStretch && llStep > 0)
            j.dLost = std::max<int64_t>(0, llStep - (pMark ? pMark->llPackTicks : 0)) / kTicksPerSecond;
        m_report.vJumps.push_back(j);
    }

    // What has no mark is placed between those that have.
    m_vAnchors.push_back(Anchor{std::max<int64_t>(0, m_r.llFirstCell), 0});
    for (const DamageStretch &s : m_report.vStretches)
        if (s.eKind == DAMAGE_BETWEEN_PACKS)
            m_vAnchors.push_back(Anchor{s.llOffset + s.llLength, s.dTime});
    for (const ReportJump &j : m_report.vJumps)
        m_vAnchors.push_back(Anchor{j.llOffset, j.dTime});
    if (m_r.stats.llCopyEnd > 0)
        m_vAnchors.push_back(Anchor{m_r.stats.llCopyEnd, m_report.dDuration});
    std::stable_sort(m_vAnchors.begin(), m_vAnchors.end(),
                     [](const Anchor &a, const Anchor &b) { return a.llOffset < b.llOffset; });

    for (const SectorRun &u : m_r.vUnreadable) {
        DamageStretch x = {u.llOffset, u.llCount * 2048, DAMAGE_UNREADABLE};
        x.dTime = TimeAt(u.llOffset);
        const int64_t llEnd = x.llOffset + x.llLength;
        for (const DamageStretch &s : m_report.vStretches) {
            const int64_t llFrom = std::max(s.llOffset, u.llOffset);
            const int64_t llTo = std::min(s.llOffset + s.llLength, llEnd);
            if (llTo > llFrom)
                x.dLost += s.dLost * double(llTo - llFrom) / double(s.llLength);
        }
        m_report.vUnreadable.push_back(x);
    }
    for (const SalvageRecord &k : m_r.vSalvage)
        m_report.vSalvage.push_back(ReportSalvage{k.llOffset, k.nKind, TimeAt(k.llOffset)});

    for (const DamageStretch &s : m_report.vStretches) {
        m_report.dLost += s.dLost;
        ++m_report.nPlaces;
        if (!s.bUnexamined)
            m_report.llBytesDropped += s.llLength;
    }
    for (const ReportJump &j : m_report.vJumps) {
        m_report.dLost += j.dLost;
        if (j.dLost > 0)
            ++m_report.nPlaces;
    }
}

// A missing part ends where the parts around it meet: the clock jump the
// run re-stamped there holds what it cost, and now counts as the missing
// part's loss, not as one of its own.
void Builder::TimeMissing()
{
    for (DamageStretch &s : m_report.vMissing) {
        s.dTime = TimeAt(s.llOffset);
        s.dLost = LostByBytes(s.llLength);
        for (ReportJump &j : m_report.vJumps) {
            if (j.llOffset != s.llOffset || j.bAfterStretch)
                continue;
            s.dLost = j.dLost;
            s.dTime = j.dTime;
            m_report.dLost -= j.dLost;
            m_report.nPlaces -= j.dLost > 0 ? 1 : 0;
            j.dLost = 0;
            j.bAfterStretch = true;
        }
        m_report.dLost += s.dLost;
        ++m_report.nPlaces;
    }
}

// Each chapter starts at the first sector of its first cell; a chapter
// that another title shares is told once.
void Builder::TimeChapters(const std::vector<disc::CellPlace> &vCells)
{
    std::vector<int64_t> vStarts;
    for (size_t i = 0; i < vCells.size(); ++i)
        if (i == 0 || vCells[i].nTitle != vCells[i - 1].nTitle || vCells[i].nChapter != vCells[i - 1].nChapter)
            vStarts.push_back(vCells[i].llFirstSector * 2048);
    std::sort(vStarts.begin(), vStarts.end());
    vStarts.erase(std::unique(vStarts.begin(), vStarts.end()), vStarts.end());
    for (int64_t llStart : vStarts)
        m_report.vChapterTimes.push_back(TimeAt(llStart));
}

// A finding's sector is placed between the marks as salvage's packs are;
// one in a stretch the repair leaves out, where playback goes on past it,
// as the stretch is.
void Builder::TimeFindings()
{
    for (ReportNavigation &n : m_report.vNavigation) {
        if (!n.finding.bInStream)
            continue;
        const int64_t llOffset = n.finding.llSector * 2048;
        n.dTime = TimeAt(llOffset);
        for (const DamageStretch &s : m_report.vStretches)
            if (llOffset >= s.llOffset && llOffset < s.llOffset + s.llLength)
                n.dTime = s.dTime;
    }
}

} // namespace

static TitlePlace PlaceOf(const std::vector<disc::CellPlace> &vCells, int64_t llOffset)
{
    TitlePlace place;
    const disc::CellPlace *pCell = disc::FindCell(vCells, llOffset);
    if (pCell) {
        place.nTitle = pCell->nTitle;
        place.nChapter = pCell->nChapter;
        place.nCell = pCell->nCell;
    }
    return place;
}

// Each stretch is placed where it begins, each jump at its pack; what lies
// before the first cell of a title or beyond the last stays unplaced.
static void PlaceAll(const std::vector<disc::CellPlace> &vCells, FileReport &report)
{
    if (vCells.empty())
        return;
    for (DamageStretch &s : report.vStretches)
        s.place = PlaceOf(vCells, s.llOffset);
    for (ReportJump &j : report.vJumps)
        j.place = PlaceOf(vCells, j.llOffset);
    for (DamageStretch &u : report.vUnreadable)
        u.place = PlaceOf(vCells, u.llOffset);
}

FileReport MakeFileReport(const BatchItem &item, bool bRepair)
{
    FileReport report;
    const RunResult &r = item.result;
    report.strFile = item.strSource;
    report.nStatus = item.nStatus;
    report.strError = item.strMessage;
    report.bEngineRan = item.bEngineRan;
    report.bFound = item.bEngineRan && r.llFirstCell >= 0;
    if (bRepair) {
        report.bHasResult = true;
        report.result.strTarget = item.strTarget;
        report.result.llPacksWritten = item.bEngineRan && r.bCopyStarted ? r.stats.llPacksWritten : -1;
        report.result.dSeconds = item.dSeconds;
    }
    report.vMissing = item.vMissing;
    report.nPlaces = int(report.vMissing.size());
    if (!item.bEngineRan)
        return report;
    report.llSize = r.llSize;
    report.llFirstCell = r.llFirstCell;
    report.llPacksKept = r.stats.llPacksWritten;
    report.llDiscontinuities = r.stats.llDiscontinuities;
    report.llPaddingBytes = r.salvage.llPaddingBytes;
    report.salvage = r.salvage;
    report.layout = r.layout;
    for (const NavigationFinding &f : item.vNavigation)
        report.vNavigation.push_back(ReportNavigation{f, 0});
    if (!report.bFound) {
        // A file the engine read without finding a cell would drop every byte.
        report.llBytesDropped = r.llSize;
        return report;
    }
    Builder builder(r, item.llFirstCellScr, report);
    report.nPlaces = 0;
    builder.Build();
    builder.TimeMissing();
    builder.TimeFindings();
    if (report.bTimed)
        builder.TimeChapters(item.vCells);
    PlaceAll(item.vCells, report);
    return report;
}

int64_t BytesPastLayout(const FileReport &report)
{
    const int64_t llKept = report.layout.llSectors * 2048;
    return report.layout.llSectors > 0 && report.llSize > llKept ? report.llSize - llKept : 0;
}

} // namespace cli
} // namespace pellicor

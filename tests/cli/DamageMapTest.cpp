// SPDX-License-Identifier: Zlib
// The damage map's writer on its own, given what the runs cannot tell it
// yet: playback times, lost time, chapters, titles and cells.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/DamageMap.h"

using namespace pellicor::cli;

namespace {

DamageStretch Stretch(DamageKind eKind, int64_t llOffset, int64_t llLength, double dTime, double dLost)
{
    DamageStretch s = {llOffset, llLength, eKind};
    s.dTime = dTime;
    s.dLost = dLost;
    return s;
}

// A 100-second title of 10 MB: damage at 10 s (a second lost) and at
// 50 s, a clock jump at 75 s, chapters at 0, 30 and 60 s.
MapTrack TimedTrack()
{
    MapTrack t;
    t.strLabel = "VIDEO_TS:VTS_01";
    t.llSize = 10000000;
    t.bTimed = true;
    t.dDurationSeconds = 100;
    t.vStretches.push_back(Stretch(DAMAGE_BETWEEN_PACKS, 5000000, 4096, 50, 0.25));
    t.vStretches.push_back(Stretch(DAMAGE_UNREADABLE, 1000000, 20480, 10, 1));
    t.vStretches.back().place = TitlePlace{1, 2, 3};
    MapJump j;
    j.llOffset = 7500000;
    j.dSeconds = 75;
    j.dLostSeconds = 0.5;
    t.vJumps.push_back(j);
    t.vChapterSeconds = {0, 30, 60};
    return t;
}

std::vector<std::string> All(const std::string &strText, const std::string &strPattern)
{
    std::vector<std::string> v;
    const std::regex re(strPattern);
    for (std::sregex_iterator it(strText.begin(), strText.end(), re), end; it != end; ++it)
        v.push_back((*it).size() > 1 ? (*it)[1].str() : (*it)[0].str());
    return v;
}

std::string Page(const MapTrack &t)
{
    DamageMapPage page;
    page.strTitle = "map";
    page.vTracks.push_back(t);
    return DamageMapHtml(page);
}

} // namespace

TEST(DamageMap, LaysTheBarOutInPlaybackTimeWhenEveryTimeIsKnown)
{
    const std::string s = Page(TimedTrack());
    EXPECT_NE(s.find("data-layout=\"time\""), std::string::npos);
    // Sorted by offset; 1200 units for 100 s; one second is 12 units.
    EXPECT_EQ(All(s, "<rect class=\"mark k-\\w+\" x=\"([0-9.]+)\""), (std::vector<std::string>{"120.00", "600.00"}));
    EXPECT_EQ(All(s, "<rect class=\"mark k-unreadable\" x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"([0-9.]+)\""),
              std::vector<std::string>{"12.00"});
    EXPECT_EQ(All(s, "<g class=\"mark jump\"[^>]*><title>[^<]*</title><line x1=\"([0-9.]+)\""),
              std::vector<std::string>{"900.00"});
    EXPECT_EQ(All(s, "<line class=\"chapter\" x1=\"([0-9.]+)\""),
              (std::vector<std::string>{"0.00", "360.00", "720.00"}));
    // The table tells times, lost time and the place; the totals add up.
    EXPECT_NE(s.find("<td>0:00:10.00</td><td>1.00 s</td><td>title 1, chapter 2, cell 3</td>"), std::string::npos);
    EXPECT_NE(s.find("<td>0:01:15.00</td><td>0.50 s</td><td>\xE2\x80\x94</td><td></td>"), std::string::npos);
    EXPECT_NE(s.find("lost about 1.75 s of 0:01:40.00"), std::string::npos);
    EXPECT_EQ(All(s, "<tr id=\"(t0-[sj][0-9]+)\""), (std::vector<std::string>{"t0-s0", "t0-s1", "t0-j0"}));
}

TEST(DamageMap, FallsBackToByteOffsetsWhenTheTimesAreNotKnown)
{
    MapTrack t = TimedTrack();
    t.bTimed = false;
    const std::string s = Page(t);
    EXPECT_NE(s.find("data-layout=\"bytes\""), std::string::npos);
    // 1200 units for 10 MB: 1 MB at 120, 5 MB at 600; chapters need times.
    EXPECT_EQ(All(s, "<rect class=\"mark k-\\w+\" x=\"([0-9.]+)\""), (std::vector<std::string>{"120.00", "600.00"}));
    EXPECT_EQ(All(s, "<line class=\"chapter\"").size(), 0u);

    // A file nothing was read of has no bar, only what is said of it.
    MapTrack empty;
    empty.strLabel = "missing.vob";
    empty.vSummary.push_back("cannot open missing.vob for reading");
    const std::string e = Page(empty);
    EXPECT_EQ(e.find("<svg"), std::string::npos);
    EXPECT_EQ(e.find("<tr id="), std::string::npos);
    EXPECT_NE(e.find("<li>cannot open missing.vob for reading</li>"), std::string::npos);
}

TEST(DamageMap, EscapesEveryTextItIsGiven)
{
    const std::string strHostile = "<script>alert('x')</script>&\"";
    const std::string strEscaped = "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;";
    MapTrack t = TimedTrack();
    t.strLabel = strHostile;
    t.vStretches[0].pszNote = strHostile.c_str();
    t.vJumps[0].strNote = strHostile;
    t.vSummary.push_back(strHostile);
    DamageMapPage page;
    page.strTitle = strHostile;
    page.vTracks.push_back(t);
    const std::string s = DamageMapHtml(page);
    EXPECT_EQ(s.find("<script>alert"), std::string::npos);
    EXPECT_EQ(s.find("alert('x')"), std::string::npos);
    // The title twice, the heading, the summary, two table notes and the two
    // marks' titles that carry a note.
    EXPECT_EQ(All(s, std::regex_replace(strEscaped, std::regex("[()&;]"), "\\$&")).size(), 8u);
    EXPECT_EQ(All(s, "<script>").size(), 1u);
}

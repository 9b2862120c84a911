// SPDX-License-Identifier: Zlib
#include "RescueMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pellicor {
namespace mapfile {

namespace {

// A number in C integer syntax (decimal, 0x hex, 0 octal), non-negative and
// whole: the token must be nothing else.
bool ParseNumber(const std::string &strToken, int64_t *pllValue, std::string &strWhy)
{
    // strtoll would take a sign itself, so signs are turned away first; "-0" and "+5" both fail
    // here.
    if (strToken.empty() || strToken[0] == '-' || strToken[0] == '+') {
        strWhy = "'" + strToken + "' is not a position or size";
        return false;
    }
    // strtoll sets errno only on failure, so a stale ERANGE from an earlier call would otherwise
    // reject a good number.
    errno = 0;
    char *pEnd = nullptr;
    const long long ll = std::strtoll(strToken.c_str(), &pEnd, 0);
    if (errno == ERANGE) {
        strWhy = "'" + strToken + "' is too large";
        return false;
    }
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8. For "08" the parse stops at the 8,
    // which is no octal digit, so the token is refused, as is "12k".
    if (pEnd == strToken.c_str() || *pEnd != '\0') {
        strWhy = "'" + strToken + "' is not a number";
        return false;
    }
    *pllValue = ll;
    return true;
}

// Splits at runs of whitespace, which also drops the carriage return of a CRLF line.
std::vector<std::string> Tokens(const std::string &strLine)
{
    std::vector<std::string> v;
    std::istringstream in(strLine);
    std::string t;
    while (in >> t)
        v.push_back(t);
    return v;
}

} // namespace

bool RescueMap::Parse(const std::string &strText, std::string &strError)
{
    // The members are emptied first and the results gathered in locals, so each failing return
    // leaves an empty map.
    m_vAreas.clear();
    m_vUnread.clear();
    std::vector<Area> vAreas;
    bool bStatusSeen = false;
    int nLine = 0;
    size_t nStart = 0;
    // Captures nLine by reference, so the message names the line reached when it is called. It
    // returns false so that a caller can fail and return in one statement.
    auto fail = [&](const std::string &strWhy) {
        strError = "line " + std::to_string(nLine) + ": " + strWhy;
        return false;
    };
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        const bool bLastLine = nEnd == std::string::npos;
        if (bLastLine)
            nEnd = strText.size();
        const std::string strLine = strText.substr(nStart, nEnd - nStart);
        // After a last line without a newline this is one past the size, which ends the loop.
        nStart = nEnd + 1;
        ++nLine;
        const size_t nFirst = strLine.find_first_not_of(" \t\r");
        if (nFirst == std::string::npos || strLine[nFirst] == '#')
            continue;
        const std::vector<std::string> v = Tokens(strLine);
        std::string strWhy;
        if (!bStatusSeen) {
            // current_pos current_status [current_pass]
            int64_t llPos;
            // strWhy stays empty when the token count is wrong, since ParseNumber is then not
            // called; that picks the message. The pass is counted but not parsed.
            if (v.size() < 2 || v.size() > 3 || !ParseNumber(v[0], &llPos, strWhy))
                return fail(strWhy.empty() ? "the status line must be 'position status [pass]'" : strWhy);
            if (v[1].size() != 1 || !std::strchr("?*/-FG+", v[1][0]))
                return fail("'" + v[1] + "' is not a status of ddrescue's (? * / - F G +)");
            bStatusSeen = true;
            continue;
        }
        if (v.size() != 3)
            return fail(v.size() < 3 ? "the line is cut short: 'position size status' expected"
                                     : "more than 'position size status' on the line");
        Area a;
        if (!ParseNumber(v[0], &a.llPos, strWhy) || !ParseNumber(v[1], &a.llSize, strWhy))
            return fail(strWhy);
        if (v[2].size() != 1 || !std::strchr("?*/-+", v[2][0]))
            return fail("'" + v[2] + "' is not an area status (? * / - +)");
        a.cStatus = v[2][0];
        // Subtracting keeps the check itself from overflowing, and the sums of position and size
        // below rely on it.
        if (a.llSize > INT64_MAX - a.llPos)
            return fail("the area ends past the largest position there is");
        if (!vAreas.empty()) {
            const Area &b = vAreas.back();
            if (a.llPos < b.llPos)
                return fail("the areas are out of order");
            if (a.llPos < b.llPos + b.llSize)
                return fail("the area overlaps the one before it");
        }
        // An empty area must still pass the order checks, but is not kept, so it leaves no empty
        // range in the unread list.
        if (a.llSize > 0)
            vAreas.push_back(a);
    }
    if (!bStatusSeen) {
        nLine = nLine > 0 ? nLine : 1;
        return fail("no status line: this is not a ddrescue mapfile");
    }

    // What was never read: the areas not finished, and the gaps between.
    std::vector<ByteRange> vUnread;
    // End of the area before. With '+' at 0 to 100 and '-' at 200 to 250, the gap gives [100,
    // 200), which the bad area then extends to [100, 250).
    int64_t llCovered = 0;
    for (const Area &a : vAreas) {
        if (a.llPos > llCovered)
            vUnread.push_back(ByteRange{llCovered, a.llPos});
        if (a.cStatus != '+') {
            if (!vUnread.empty() && vUnread.back().llEnd == a.llPos)
                vUnread.back().llEnd = a.llPos + a.llSize;
            else
                vUnread.push_back(ByteRange{a.llPos, a.llPos + a.llSize});
        }
        llCovered = a.llPos + a.llSize;
    }
    m_vAreas.swap(vAreas);
    m_vUnread.swap(vUnread);
    return true;
}

bool RescueMap::TouchesUnread(int64_t llPos, int64_t llLength) const
{
    if (llPos + llLength > Extent())
        return true;
    // The first unread range that ends after llPos; it touches the bytes
    // when it begins before their end.
    auto it = std::upper_bound(m_vUnread.begin(), m_vUnread.end(), llPos,
                               [](int64_t ll, const ByteRange &r) { return ll < r.llEnd; });
    // The ranges are in order and disjoint, so their ends ascend as the binary search needs. With
    // [100, 250) unread, 10 bytes at 90 or at 250 do not touch it, but 11 bytes at 90 do.
    return it != m_vUnread.end() && it->llBegin < llPos + llLength;
}

std::string RescueMap::Format(int64_t llSize, const std::vector<ByteRange> &vBad, const std::string &strCommandLine)
{
    std::vector<Area> v;
    for (const ByteRange &r : vBad)
        v.push_back(Area{r.llBegin, r.llEnd - r.llBegin, '-'});
    return Format(llSize, v, strCommandLine);
}

std::string RescueMap::Format(int64_t llSize, const std::vector<Area> &vNotRead, const std::string &strCommandLine)
{
    std::string s = "# Mapfile. Created by pellicor --rescue\n# Command line: " + strCommandLine +
                    "\n# current_pos  current_status  current_pass\n";
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "0x%08llX     +               1\n", static_cast<unsigned long long>(0));
    s += szLine;
    s += "#      pos        size  status\n";
    // Empty stretches write no line, so the calls below need not test for adjacent areas or one
    // starting at 0.
    auto area = [&](int64_t llPos, int64_t llEnd, char c) {
        if (llEnd <= llPos)
            return;
        std::snprintf(szLine, sizeof szLine, "0x%08llX  0x%08llX  %c\n", static_cast<unsigned long long>(llPos),
                      static_cast<unsigned long long>(llEnd - llPos), c);
        s += szLine;
    };
    // Everything below llPos is already written. For size 1000 and a bad area of 100 at 200, the
    // lines are '+' 0 to 200, '-' 200 to 300 and '+' 300 to 1000.
    int64_t llPos = 0;
    for (const Area &a : vNotRead) {
        // Areas are cut at the image's end: 200 bytes at 900 of 1000 become 900 to 1000.
        const int64_t llBegin = std::min(a.llPos, llSize), llEnd = std::min(a.llPos + a.llSize, llSize);
        area(llPos, llBegin, '+');
        area(std::max(llBegin, llPos), llEnd, a.cStatus);
        // The maximum keeps llPos from moving back when an area ends inside an earlier one.
        llPos = std::max(llPos, llEnd);
    }
    area(llPos, llSize, '+');
    return s;
}

} // namespace mapfile
} // namespace pellicor

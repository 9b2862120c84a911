// SPDX-License-Identifier: Zlib
#include "ProgressBar.h"

#include "Units.h"
#include "platform/Terminal.h"

namespace pellicor {
namespace cli {

static const int kTerminalIntervalMs = 100;
static const int kPlainIntervalMs = 5000;

ProgressBar::Mode ProgressBar::ModeFor(std::FILE *fp, bool bQuiet)
{
    if (bQuiet)
        return MODE_NONE;
    return IsTerminal(fp) ? MODE_TERMINAL : MODE_PLAIN;
}

ProgressBar::ProgressBar(std::FILE *fp, Mode eMode)
    : m_pOut(fp), m_eMode(eMode), m_bShown(false), m_tStart(std::chrono::steady_clock::now()), m_tLast(m_tStart),
      m_bDrawnOnce(false)
{
}

// Columns a UTF-8 text takes, one per character (wide characters are rare
// in file names and taken as one).
static size_t Columns(const std::string &strText)
{
    size_t n = 0;
    for (unsigned char c : strText)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The first nColumns characters of a UTF-8 text, cut between characters.
static std::string CutToColumns(const std::string &strText, int nColumns)
{
    size_t nSeen = 0;
    for (size_t i = 0; i < strText.size(); ++i) {
        if ((static_cast<unsigned char>(strText[i]) & 0xC0) == 0x80)
            continue;
        if (int(nSeen) == (nColumns > 0 ? nColumns : 0))
            return strText.substr(0, i);
        ++nSeen;
    }
    return strText;
}

int ProgressBar::Width() const
{
    const int nColumns = TerminalColumns(m_pOut);
    return nColumns >= 20 ? nColumns : 80;
}

std::string ProgressBar::Line(const std::string &strLabel, int64_t llDone, int64_t llTotal, bool bBar) const
{
    const double dElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_tStart).count();
    const double dRate = dElapsed > 0 ? double(llDone) / dElapsed : 0;
    const double dPercent = llTotal > 0 ? 100.0 * double(llDone) / double(llTotal) : 100.0;
    char szPercent[16];
    std::snprintf(szPercent, sizeof szPercent, "%5.1f%%", dPercent);
    // In the unit the amounts use: "13212.8 MB/s" beside gigabytes reads
    // badly.
    const std::string strRate = FormatBytes(int64_t(dRate)) + "/s";
    const char *const szRate = strRate.c_str();
    const std::string strClock = dRate > 0 ? FormatDuration(double(llTotal - llDone) / dRate) : "--:--";
    const std::string strDone = FormatBytes(llDone);
    const std::string strTotal = FormatBytes(llTotal);

    if (!bBar)
        return "pellicor: " + strLabel + ": " + szPercent + " (" + strDone + " of " + strTotal + "), " + szRate + ", " +
               strClock + " left";

    // label, bar, percent, amount, rate, time left. The figures are padded
    // to fixed widths so that the bar keeps its length from one drawing to
    // the next; it takes what the terminal leaves, and goes when that is
    // too little.
    char szTail[96];
    std::snprintf(szTail, sizeof szTail, " %s %7s of %7s %11s %7s left", szPercent, strDone.c_str(), strTotal.c_str(),
                  szRate, strClock.c_str());
    const std::string strTail = szTail;
    const int nWidth = Width() - 1; // the last column would wrap on some terminals
    // The figures matter more than the name: the label gives way first,
    // and never inside a character.
    const std::string strHead = CutToColumns(strLabel, nWidth - int(strTail.size()));
    int nBar = nWidth - int(Columns(strHead) + strTail.size()) - 3;
    if (nBar > 40)
        nBar = 40;
    std::string strLine = strHead;
    if (nBar >= 10) {
        const int nFull = llTotal > 0 ? int(double(nBar) * double(llDone) / double(llTotal)) : nBar;
        strLine += " [" + std::string(size_t(nFull), '#') + std::string(size_t(nBar - nFull), '.') + "]";
    }
    strLine += strTail;
    return CutToColumns(strLine, nWidth);
}

void ProgressBar::Draw(const std::string &strLabel, int64_t llDone, int64_t llTotal)
{
    // \r and an erase to the end of the line: the new state overwrites the
    // old whatever their lengths.
    std::fprintf(m_pOut, "\r%s\033[K", Line(strLabel, llDone, llTotal, true).c_str());
    std::fflush(m_pOut);
    m_bShown = true;
}

void ProgressBar::Update(const std::string &strLabel, int64_t llDone, int64_t llTotal)
{
    if (m_eMode == MODE_NONE)
        return;
    const auto tNow = std::chrono::steady_clock::now();
    const auto nSince = std::chrono::duration_cast<std::chrono::milliseconds>(tNow - m_tLast).count();
    if (m_eMode == MODE_TERMINAL) {
        if (m_bShown && m_bDrawnOnce && nSince < kTerminalIntervalMs)
            return;
        Draw(strLabel, llDone, llTotal);
    } else {
        if (nSince < kPlainIntervalMs)
            return;
        std::fprintf(m_pOut, "%s\n", Line(strLabel, llDone, llTotal, false).c_str());
        std::fflush(m_pOut);
    }
    m_tLast = tNow;
    m_bDrawnOnce = true;
}

void ProgressBar::Clear()
{
    if (m_eMode == MODE_TERMINAL && m_bShown) {
        std::fputs("\r\033[K", m_pOut);
        std::fflush(m_pOut);
        m_bShown = false;
    }
}

} // namespace cli
} // namespace pellicor

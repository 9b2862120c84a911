// SPDX-License-Identifier: Zlib
#include "TitleInfo.h"

#include <cstdio>
#include <dvdread/ifo_read.h>
#include <set>

#include "DvdReader.h"
#include "Isolated.h"

namespace pellicor {
namespace disc {

static int Bcd(uint8_t n)
{
    return (n >> 4) * 10 + (n & 0x0F);
}

// The playing time of a program chain: BCD hours, minutes, seconds and
// frames, the frame rate in the two high bits of the frames (1: 25, 3: 30
// at 1000/1001).
static int64_t PlaybackMillis(const dvd_time_t &t)
{
    const int64_t llSeconds = int64_t(Bcd(t.hour)) * 3600 + Bcd(t.minute) * 60 + Bcd(t.second);
    const int nRate = t.frame_u >> 6;
    const int nFrames = Bcd(t.frame_u & 0x3F);
    const int64_t llFrameMillis = nRate == 1 ? nFrames * 1000 / 25 : nRate == 3 ? nFrames * 1001 / 30 : 0;
    return llSeconds * 1000 + llFrameMillis;
}

// The IFO is read in a child process (Isolated.h): a damaged one can
// make the disc library read past its buffers.
static bool ReadTitleInfoHere(const std::string &strPath, int nTitleSet, std::vector<TitleInfo> &vTitles);

// The child's side: each title as its three numbers.
static bool WriteTitleInfoHere(const std::string &strPath, int nTitleSet, int nFd)
{
    std::vector<TitleInfo> vHere;
    if (!ReadTitleInfoHere(strPath, nTitleSet, vHere))
        return false;
    for (const TitleInfo &t : vHere) {
        const int64_t a[3] = {t.nDiscTitle, t.nChapters, t.llMillis};
        if (!WriteAll(nFd, a, sizeof a))
            return false;
    }
    return true;
}

static const IsolatedJob kTitleInfoJob("title-info", &WriteTitleInfoHere);

bool ReadTitleInfo(const std::string &strPath, int nTitleSet, std::vector<TitleInfo> &vTitles)
{
    vTitles.clear();
    std::vector<int64_t> v;
    if (nTitleSet < 1 || !RunIsolatedNumbers(kTitleInfoJob, strPath, nTitleSet, v))
        return false;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        TitleInfo t;
        t.nDiscTitle = int(v[i]);
        t.nChapters = int(v[i + 1]);
        t.llMillis = v[i + 2];
        vTitles.push_back(t);
    }
    return true;
}

static bool ReadTitleInfoHere(const std::string &strPath, int nTitleSet, std::vector<TitleInfo> &vTitles)
{
    vTitles.clear();
    DvdReaderPtr pDvd = OpenDvdReader(strPath);
    if (!pDvd)
        return false;
    ifo_handle_t *pIfo = ifoOpen(pDvd.get(), nTitleSet);
    if (!pIfo)
        return false;
    const vts_ptt_srpt_t *pTitles = pIfo->vts_ptt_srpt;
    const pgcit_t *pPgcs = pIfo->vts_pgcit;
    const bool bOk = pTitles != nullptr;
    const std::vector<int> vNumbers =
        bOk ? DiscTitleNumbers(pDvd.get(), nTitleSet, pTitles->nr_of_srpts) : std::vector<int>();
    for (int i = 0; bOk && i < pTitles->nr_of_srpts; ++i) {
        const ttu_t &title = pTitles->title[i];
        TitleInfo info;
        info.nDiscTitle = vNumbers[size_t(i) + 1];
        info.nChapters = title.nr_of_ptts;
        // A chapter names its program chain; a chain of several chapters
        // counts once.
        std::set<int> seen;
        for (int j = 0; j < title.nr_of_ptts; ++j) {
            const int nPgc = title.ptt[j].pgcn;
            if (!pPgcs || nPgc < 1 || nPgc > pPgcs->nr_of_pgci_srp || !seen.insert(nPgc).second)
                continue;
            const pgc_t *pPgc = pPgcs->pgci_srp[nPgc - 1].pgc;
            if (pPgc)
                info.llMillis += PlaybackMillis(pPgc->playback_time);
        }
        vTitles.push_back(info);
    }
    ifoClose(pIfo);
    return bOk;
}

std::string DurationText(int64_t llMillis)
{
    char sz[48];
    std::snprintf(sz, sizeof sz, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(llMillis / 3600000),
                  static_cast<long long>(llMillis / 60000 % 60), static_cast<long long>(llMillis / 1000 % 60),
                  static_cast<long long>(llMillis % 1000));
    return sz;
}

} // namespace disc
} // namespace pellicor

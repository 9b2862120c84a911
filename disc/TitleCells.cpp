// SPDX-License-Identifier: Zlib
#include "TitleCells.h"

#include <algorithm>
#include <map>

#include "DvdReader.h"
#include "Isolated.h"
#include "NavPack.h"

namespace pellicor {
namespace disc {

// The numbers the child writes: a title's head, then its chapters' times,
// then its cells.
enum { HEAD_FIELDS = 5, CELL_FIELDS = 5 };

// The cells of one program chain that angle nAngle plays, by their
// numbers: every cell outside angle blocks, and the angle's one in each.
static std::vector<int> PlayedCells(const pgc_t &pgc, int nAngle, int &nAngles)
{
    std::vector<int> v;
    std::vector<int> vBlock;
    for (int c = 1; c <= pgc.nr_of_cells; ++c) {
        const cell_playback_t &cell = pgc.cell_playback[c - 1];
        if (cell.block_type != BLOCK_TYPE_ANGLE_BLOCK) {
            v.push_back(c);
            continue;
        }
        if (cell.block_mode == BLOCK_MODE_FIRST_CELL)
            vBlock.clear();
        vBlock.push_back(c);
        if (cell.block_mode == BLOCK_MODE_LAST_CELL || c == pgc.nr_of_cells) {
            nAngles = std::max(nAngles, int(vBlock.size()));
            v.push_back(vBlock[size_t(nAngle) <= vBlock.size() ? size_t(nAngle) - 1 : 0]);
            vBlock.clear();
        }
    }
    return v;
}

// One title, from its chapters: its program chains in the order its
// chapters first name them, each played whole.
static bool ReadTitle(const ifo_handle_t &ifo, const ttu_t &title, int nAngle, TitleCells &t)
{
    const pgcit_t *pPgcs = ifo.vts_pgcit;
    std::vector<int> vChains;
    for (int j = 0; j < title.nr_of_ptts; ++j) {
        const int nPgc = title.ptt[j].pgcn;
        if (nPgc >= 1 && nPgc <= pPgcs->nr_of_pgci_srp && (vChains.empty() || vChains.back() != nPgc))
            vChains.push_back(nPgc);
    }
    t.vChapterTicks.assign(size_t(title.nr_of_ptts), -1);
    for (const int nPgc : vChains) {
        const pgc_t *pPgc = pPgcs->pgci_srp[nPgc - 1].pgc;
        if (!pPgc || !pPgc->cell_playback || !pPgc->program_map)
            continue;
        // Which chapter each cell of the chain belongs to: a chapter is a
        // program, whose cells run to the next program's first.
        std::map<int, int> mChapterOf;
        for (int j = 0; j < title.nr_of_ptts; ++j) {
            const int nProgram = title.ptt[j].pgn;
            if (title.ptt[j].pgcn != nPgc || nProgram < 1 || nProgram > pPgc->nr_of_programs)
                continue;
            const int nFirst = pPgc->program_map[nProgram - 1];
            const int nEnd = nProgram < pPgc->nr_of_programs ? pPgc->program_map[nProgram] : pPgc->nr_of_cells + 1;
            for (int c = nFirst; c < nEnd; ++c)
                mChapterOf[c] = j + 1;
        }
        for (const int c : PlayedCells(*pPgc, nAngle, t.nAngles)) {
            const cell_playback_t &cell = pPgc->cell_playback[c - 1];
            const auto it = mChapterOf.find(c);
            const int nChapter = it == mChapterOf.end() ? 0 : it->second;
            if (nChapter > 0 && t.vChapterTicks[size_t(nChapter) - 1] < 0)
                t.vChapterTicks[size_t(nChapter) - 1] = t.llTicks;
            if (cell.last_sector >= cell.first_sector)
                t.vCells.push_back(TitleCell{cell.first_sector, cell.last_sector, nChapter, c, t.llTicks});
            t.llTicks += DvdTimeTicks(cell.playback_time);
        }
    }
    // A chapter no played cell begins (an angle's, or a broken entry)
    // begins where the one before it does.
    for (size_t j = 0; j < t.vChapterTicks.size(); ++j)
        if (t.vChapterTicks[j] < 0)
            t.vChapterTicks[j] = j ? t.vChapterTicks[j - 1] : 0;
    return true;
}

// Runs in the child: each title's numbers to nFd.
static bool WriteTitleCellsHere(const std::string &strPath, int nTitleSet, int nAngle, int nFd)
{
    const DvdReaderPtr pDvd = OpenDvdReader(strPath);
    const IfoPtr pIfo = pDvd ? OpenIfo(pDvd.get(), nTitleSet) : IfoPtr();
    if (!pIfo || !pIfo->vts_ptt_srpt || !pIfo->vts_pgcit)
        return false;
    const vts_ptt_srpt_t *pTitles = pIfo->vts_ptt_srpt;
    const std::vector<int> vNumbers = DiscTitleNumbers(pDvd.get(), nTitleSet, pTitles->nr_of_srpts);
    for (int i = 0; i < pTitles->nr_of_srpts; ++i) {
        TitleCells t;
        t.nTitle = vNumbers[size_t(i) + 1];
        ReadTitle(*pIfo, pTitles->title[i], nAngle, t);
        const int64_t aHead[HEAD_FIELDS] = {t.nTitle, t.nAngles, int64_t(t.vChapterTicks.size()),
                                            int64_t(t.vCells.size()), t.llTicks};
        if (!WriteAll(nFd, aHead, sizeof aHead) ||
            !WriteAll(nFd, t.vChapterTicks.data(), t.vChapterTicks.size() * sizeof(int64_t)))
            return false;
        for (const TitleCell &c : t.vCells) {
            const int64_t a[CELL_FIELDS] = {c.llFirstSector, c.llLastSector, c.nChapter, c.nCell, c.llTicks};
            if (!WriteAll(nFd, a, sizeof a))
                return false;
        }
    }
    return true;
}

// A child's job takes one number: the title set and the angle (1 to 9)
// in one.
enum { ANGLES = 16 };

static bool WriteTitleCellsJob(const std::string &strPath, int nArg, int nFd)
{
    return WriteTitleCellsHere(strPath, nArg / ANGLES, nArg % ANGLES, nFd);
}

static const IsolatedJob kTitleCellsJob("title-cells", &WriteTitleCellsJob);

bool ReadTitleCells(const std::string &strPath, int nTitleSet, int nAngle, std::vector<TitleCells> &vTitles)
{
    vTitles.clear();
    std::vector<int64_t> v;
    if (nTitleSet < 1 || nAngle < 1 || nAngle >= ANGLES ||
        !RunIsolatedNumbers(kTitleCellsJob, strPath, nTitleSet * ANGLES + nAngle, v))
        return false;
    size_t i = 0;
    while (i + HEAD_FIELDS <= v.size()) {
        TitleCells t;
        t.nTitle = int(v[i]);
        t.nAngles = int(v[i + 1]);
        const size_t nChapters = size_t(v[i + 2]), nCells = size_t(v[i + 3]);
        t.llTicks = v[i + 4];
        i += HEAD_FIELDS;
        if (v.size() - i < nChapters + nCells * CELL_FIELDS)
            break;
        t.vChapterTicks.assign(v.begin() + long(i), v.begin() + long(i + nChapters));
        i += nChapters;
        for (size_t k = 0; k < nCells; ++k, i += CELL_FIELDS)
            t.vCells.push_back(TitleCell{v[i], v[i + 1], int(v[i + 2]), int(v[i + 3]), v[i + 4]});
        vTitles.push_back(t);
    }
    return true;
}

} // namespace disc
} // namespace pellicor

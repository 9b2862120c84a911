// SPDX-License-Identifier: Zlib
#include "CellMap.h"

#include "DvdReader.h"
#include "Isolated.h"
#include "NavPack.h"

namespace pellicor {
namespace disc {

// The numbers of one place, as the child writes them.
enum { FIELDS = 6 };

// Runs in the child: the places, FIELDS numbers each, to nFd.
static bool WriteCellMapHere(const std::string &strPath, int nTitleSet, int nFd)
{
    // The reader is declared before the IFO because locals are destroyed in reverse order, so the
    // IFO is let go while its reader is still open.
    const DvdReaderPtr pDvd = OpenDvdReader(strPath);
    const IfoPtr pIfo = pDvd ? OpenIfo(pDvd.get(), nTitleSet) : IfoPtr();
    bool bOk = pIfo && pIfo->vts_ptt_srpt && pIfo->vts_pgcit;
    if (!bOk)
        return false;
    const vts_ptt_srpt_t *pTitles = pIfo->vts_ptt_srpt;
    const pgcit_t *pPgcs = pIfo->vts_pgcit;
    // Indexed by the title's number within the set, counted from 1, hence the i + 1 where a place
    // is written.
    const std::vector<int> vNumbers = DiscTitleNumbers(pDvd.get(), nTitleSet, pTitles->nr_of_srpts);
    for (int i = 0; bOk && i < pTitles->nr_of_srpts; ++i) {
        const ttu_t &title = pTitles->title[i];
        for (int j = 0; bOk && j < title.nr_of_ptts; ++j) {
            const int nPgc = title.ptt[j].pgcn;
            const int nProgram = title.ptt[j].pgn;
            // Program chain numbers count from 1 and come from the disc, so one outside the table
            // skips its chapter instead of indexing past the array.
            if (nPgc < 1 || nPgc > pPgcs->nr_of_pgci_srp)
                continue;
            const pgc_t *pPgc = pPgcs->pgci_srp[nPgc - 1].pgc;
            if (!pPgc || !pPgc->program_map || !pPgc->cell_playback || nProgram < 1 || nProgram > pPgc->nr_of_programs)
                continue;
            // A chapter is a program: its cells run to the next program's first.
            const int nFirst = pPgc->program_map[nProgram - 1];
            // One past the chapter's last cell. With a program map of 1, 4 and six cells, program
            // 1 covers cells 1 to 3 and program 2, the last, gets the end 7 and covers 4 to 6.
            const int nEnd = nProgram < pPgc->nr_of_programs ? pPgc->program_map[nProgram] : pPgc->nr_of_cells + 1;
            for (int c = nFirst; bOk && c < nEnd && c <= pPgc->nr_of_cells; ++c) {
                if (c < 1)
                    continue;
                const cell_playback_t &cell = pPgc->cell_playback[c - 1];
                int64_t llTicks = 0;
                // Sums cells 1 to c - 1, so the first cell of a chain starts at 0 ticks.
                for (int k = 0; k + 1 < c; ++k)
                    llTicks += DvdTimeTicks(pPgc->cell_playback[k].playback_time);
                // The order here must match the one in which ReadCellMap takes the numbers apart.
                // A cell that several chapters use is written once for each.
                const int64_t a[FIELDS] = {
                    cell.first_sector, cell.last_sector, vNumbers[size_t(i) + 1], j + 1, c, llTicks};
                // A failed write clears bOk, which ends all three loops and makes the job return
                // false.
                bOk = WriteAll(nFd, a, sizeof a);
            }
        }
    }
    return bOk;
}

static const IsolatedJob kCellMapJob("cell-map", &WriteCellMapHere);

bool ReadCellMap(const std::string &strPath, int nTitleSet, std::vector<CellPlace> &vCells)
{
    vCells.clear();
    std::vector<int64_t> v;
    if (nTitleSet < 1 || !RunIsolatedNumbers(kCellMapJob, strPath, nTitleSet, v))
        return false;
    // An incomplete group at the end is dropped. A job that succeeds without writing a place
    // leaves vCells empty and still returns true.
    for (size_t i = 0; i + FIELDS <= v.size(); i += FIELDS)
        vCells.push_back(CellPlace{v[i], v[i + 1], int(v[i + 2]), int(v[i + 3]), int(v[i + 4]), v[i + 5]});
    return true;
}

} // namespace disc
} // namespace pellicor

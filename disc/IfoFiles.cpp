// SPDX-License-Identifier: Zlib
#include "IfoFiles.h"

#include <algorithm>
#include <cstdio>

#include "DvdReader.h"
#include "Isolated.h"
#include "NavPack.h"
#include "platform/FileWrites.h"
#include "platform/PathKind.h"

namespace pellicor {
namespace disc {

namespace {

// Reads and parses information files by handing both tasks to child processes and taking their
// answers back as bytes. ReadInfoFile gets a file's raw bytes; ParseIfo puts such bytes into a
// temporary folder and has ParseHere open it there. ParseHere sends a flat run of 64-bit numbers:
// the titles' layout, the menu's layout, the problem count and the number of title sets.
// TakeLayout reads them in that same order, so WriteLayout, ParseHere, TakeLayout and ParseIfo
// must change together.
struct FileCloser {
    void operator()(dvd_file_t *p) const { DVDCloseFile(p); }
};

// An information file is a few hundred kilobytes at most; a size past
// this is a damaged file system's.
const int64_t kMaxInfoBytes = 64 << 20;

// Runs in the child: the table's cells and VOBU starts, as counts then
// numbers, and the problems they show.
// How long the program chains' cell over exactly these sectors plays;
// -1 when no chain has one.
int64_t PlayTicks(const std::vector<const pgcit_t *> &vPgcs, uint32_t nFirst, uint32_t nLast)
{
    for (const pgcit_t *pPgcs : vPgcs)
        for (int i = 0; pPgcs && i < pPgcs->nr_of_pgci_srp; ++i) {
            // A table or chain may be null, and the loop conditions then skip it. When several
            // chains play the same sectors, the first one found gives the time.
            const pgc_t *pPgc = pPgcs->pgci_srp[i].pgc;
            for (int c = 0; pPgc && pPgc->cell_playback && c < pPgc->nr_of_cells; ++c) {
                const cell_playback_t &cell = pPgc->cell_playback[c];
                if (cell.first_sector == nFirst && cell.last_sector == nLast)
                    return DvdTimeTicks(cell.playback_time);
            }
        }
    return -1;
}

// Problems are added to nProblems and do not make it fail; false means only that the numbers could
// not be written.
bool WriteLayout(int nFd, const c_adt_t *pCells, const vobu_admap_t *pVobus, const std::vector<const pgcit_t *> &vPgcs,
                 int &nProblems)
{
    std::vector<int64_t> v;
    std::vector<NavCell> vCells;
    // last_byte is the offset of the table's last byte, header included. Without the size test a
    // smaller value would wrap in the unsigned subtraction below and give a huge count. With an
    // 8-byte header and 12-byte entries, a last_byte of 31 gives (32 - 8) / 12 = 2 cells.
    if (pCells && pCells->cell_adr_table && pCells->last_byte + 1 >= C_ADT_SIZE) {
        const size_t n = (pCells->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t);
        for (size_t i = 0; i < n; ++i) {
            const cell_adr_t &c = pCells->cell_adr_table[i];
            vCells.push_back(NavCell{c.vob_id, c.cell_id, c.start_sector, c.last_sector,
                                     PlayTicks(vPgcs, c.start_sector, c.last_sector)});
            nProblems += c.last_sector < c.start_sector;
        }
    }
    std::vector<int64_t> vStarts;
    if (pVobus && pVobus->vobu_start_sectors && pVobus->last_byte + 1 >= VOBU_ADMAP_SIZE) {
        const size_t n = (pVobus->last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
        for (size_t i = 0; i < n; ++i) {
            vStarts.push_back(pVobus->vobu_start_sectors[i]);
            nProblems += i > 0 && vStarts[i] <= vStarts[i - 1];
        }
    }
    // When there are no VOBU starts at all, each cell counts as a problem.
    for (const NavCell &c : vCells)
        nProblems += !std::binary_search(vStarts.begin(), vStarts.end(), c.llFirstSector);
    // The order on the pipe is the cell count, five numbers for each cell, the count of starts,
    // then the starts. Two cells and ten starts make 1 + 10 + 1 + 10 = 22 numbers.
    v.push_back(int64_t(vCells.size()));
    for (const NavCell &c : vCells) {
        v.push_back(c.nVob);
        v.push_back(c.nCell);
        v.push_back(c.llFirstSector);
        v.push_back(c.llLastSector);
        v.push_back(c.llPlayTicks);
    }
    v.push_back(int64_t(vStarts.size()));
    v.insert(v.end(), vStarts.begin(), vStarts.end());
    return WriteAll(nFd, v.data(), v.size() * sizeof v[0]);
}

// A program chain's cell that starts where no cell of the table does.
int PgcProblems(const pgcit_t *pPgcs, const c_adt_t *pCells)
{
    if (!pPgcs || !pCells || !pCells->cell_adr_table)
        return 0;
    const size_t nCells = (pCells->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t);
    int n = 0;
    for (int i = 0; i < pPgcs->nr_of_pgci_srp; ++i) {
        const pgc_t *pPgc = pPgcs->pgci_srp[i].pgc;
        for (int c = 0; pPgc && pPgc->cell_playback && c < pPgc->nr_of_cells; ++c) {
            bool bFound = false;
            // The start sector alone decides here, whereas PlayTicks wants both ends to match.
            for (size_t k = 0; k < nCells && !bFound; ++k)
                bFound = pCells->cell_adr_table[k].start_sector == pPgc->cell_playback[c].first_sector;
            n += !bFound;
        }
    }
    return n;
}

bool ParseHere(const std::string &strRoot, int nTitleSet, int nFd)
{
    const DvdReaderPtr pDvd = OpenDvdReader(strRoot);
    const IfoPtr pIfo = pDvd ? OpenIfo(pDvd.get(), nTitleSet) : IfoPtr();
    // The disc's own file and a title set's fill different main tables. This test also covers the
    // use of vmgi_mat at the end.
    if (!pIfo || (nTitleSet == 0 ? !pIfo->vmgi_mat : !pIfo->vtsi_mat))
        return false;
    int nProblems = 0;
    if (nTitleSet > 0)
        nProblems += PgcProblems(pIfo->vts_pgcit, pIfo->vts_c_adt);
    std::vector<const pgcit_t *> vMenuPgcs;
    if (pIfo->pgci_ut)
        for (int i = 0; i < pIfo->pgci_ut->nr_of_lus; ++i) {
            // Each language unit has its own chains, but all are held against the one menu cell
            // table.
            nProblems += PgcProblems(pIfo->pgci_ut->lu[i].pgcit, pIfo->menu_c_adt);
            vMenuPgcs.push_back(pIfo->pgci_ut->lu[i].pgcit);
        }
    if (nTitleSet > 0) {
        if (!WriteLayout(nFd, pIfo->vts_c_adt, pIfo->vts_vobu_admap, {pIfo->vts_pgcit}, nProblems))
            return false;
    } else {
        // The disc's own file has no titles, so two zeros, no cells and no starts, stand for that
        // layout; the reader expects two layouts in each answer.
        const int64_t llNone = 0;
        if (!WriteAll(nFd, &llNone, sizeof llNone) || !WriteAll(nFd, &llNone, sizeof llNone))
            return false;
    }
    if (!WriteLayout(nFd, pIfo->menu_c_adt, pIfo->menu_vobu_admap, vMenuPgcs, nProblems))
        return false;
    const int64_t a[2] = {nProblems, nTitleSet == 0 ? pIfo->vmgi_mat->vmg_nr_of_title_sets : 0};
    return WriteAll(nFd, a, sizeof a);
}

// Reads one layout from v at i on; false when the numbers run out.
bool TakeLayout(const std::vector<int64_t> &v, size_t &i, NavLayout &layout)
{
    if (i >= v.size())
        return false;
    const int64_t llCells = v[i++];
    // Dividing what is left by five, instead of multiplying the count, cannot overflow. With 21
    // numbers left at most 4 cells are accepted.
    if (llCells < 0 || size_t(llCells) > (v.size() - i) / 5)
        return false;
    for (int64_t k = 0; k < llCells; ++k, i += 5)
        layout.vCells.push_back(NavCell{int(v[i]), int(v[i + 1]), v[i + 2], v[i + 3], v[i + 4]});
    // Puts the cells in stream order, whatever order the table lists them in.
    std::sort(layout.vCells.begin(), layout.vCells.end(),
              [](const NavCell &a, const NavCell &b) { return a.llFirstSector < b.llFirstSector; });
    if (i >= v.size())
        return false;
    const int64_t llStarts = v[i++];
    if (llStarts < 0 || size_t(llStarts) > v.size() - i)
        return false;
    layout.vVobuStarts.assign(v.begin() + i, v.begin() + i + llStarts);
    i += size_t(llStarts);
    return true;
}

} // namespace

std::string InfoFileName(int nTitleSet, bool bBackup)
{
    char sz[16];
    if (nTitleSet == 0)
        std::snprintf(sz, sizeof sz, "VIDEO_TS.%s", bBackup ? "BUP" : "IFO");
    else
        std::snprintf(sz, sizeof sz, "VTS_%02d_0.%s", nTitleSet, bBackup ? "BUP" : "IFO");
    return sz;
}

// The child's side of ReadInfoFile: nArg is the title set, twice, and one
// more for the backup.
static bool WriteInfoFileHere(const std::string &strDisc, int nArg, int nFd)
{
    const DvdReaderPtr pDvd = OpenDvdReader(strDisc);
    if (!pDvd)
        return false;
    // Title set 3's backup comes as 7: 7 / 2 is 3 and 7 % 2 is 1. Declared after pDvd, the file is
    // closed before its reader.
    const std::unique_ptr<dvd_file_t, FileCloser> pFile(
        DVDOpenFile(pDvd.get(), nArg / 2, nArg % 2 ? DVD_READ_INFO_BACKUP_FILE : DVD_READ_INFO_FILE));
    if (!pFile)
        return false;
    // DVDFileSize counts blocks and gives -1 on failure, which turns negative here and is refused
    // below.
    const int64_t llSize = int64_t(DVDFileSize(pFile.get())) * DVD_VIDEO_LB_LEN;
    if (llSize <= 0 || llSize > kMaxInfoBytes)
        return false;
    std::string s(size_t(llSize), '\0');
    if (DVDReadBytes(pFile.get(), &s[0], s.size()) != ssize_t(s.size()))
        return false;
    return WriteAll(nFd, s.data(), s.size());
}

static const IsolatedJob kInfoFileJob("info-file", &WriteInfoFileHere);
static const IsolatedJob kParseIfoJob("parse-ifo", &ParseHere);

bool ReadInfoFile(const std::string &strDisc, int nTitleSet, bool bBackup, std::string &strBytes)
{
    // Whatever a failed child sent is dropped, so that bytes left in strBytes mean success.
    if (!RunIsolated(kInfoFileJob, strDisc, nTitleSet * 2 + (bBackup ? 1 : 0), strBytes))
        strBytes.clear();
    return !strBytes.empty();
}

bool ParseIfo(const std::string &strBytes, int nTitleSet, IfoContent &content)
{
    content = IfoContent();
    // The library reads a folder's files by name: the bytes go into a
    // folder of their own as the IFO, with no BUP beside it to fall back on.
    std::string strRoot;
    if (MakeTemporaryFolder("pellicor-ifo.", strRoot) != 0)
        return false;
    const std::string strFolder = JoinPath(strRoot, "VIDEO_TS");
    const std::string strFile = JoinPath(strFolder, InfoFileName(nTitleSet, false));
    bool bOk = MakeFolder(strFolder) == 0 && WriteWholeFile(strFile, strBytes) == 0;
    std::vector<int64_t> v;
    bOk = bOk && RunIsolatedNumbers(kParseIfoJob, strRoot, nTitleSet, v);
    // The clean-up runs whether or not the parse worked, from the innermost entry outwards.
    RemoveFile(strFile);
    RemoveFolder(strFolder);
    RemoveFolder(strRoot);
    size_t i = 0;
    // The calls must keep this order, since each moves i on. Exactly two numbers must remain; a
    // shorter or longer answer is refused, and content is emptied of what was taken.
    bOk = bOk && TakeLayout(v, i, content.titles) && TakeLayout(v, i, content.menu) && i + 2 == v.size();
    if (!bOk) {
        content = IfoContent();
        return false;
    }
    content.nProblems = int(v[i]);
    content.nTitleSets = int(v[i + 1]);
    return true;
}

} // namespace disc
} // namespace pellicor

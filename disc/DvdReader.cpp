// SPDX-License-Identifier: Zlib
#include "DvdReader.h"

#include "platform/PathKind.h"

namespace pellicor {
namespace disc {

// Opens the disc library with a logger that drops its messages, and numbers a title set's titles
// as the whole disc does by searching the disc's own title table.
static void DiscardLog(void *, dvd_logger_level_t, const char *, va_list) {}

std::vector<int> DiscTitleNumbers(dvd_reader_t *pDvd, int nTitleSet, int nTitles)
{
    std::vector<int> v(size_t(nTitles) + 1);
    for (int i = 0; i <= nTitles; ++i)
        v[size_t(i)] = i;
    const IfoPtr pVmg = OpenIfo(pDvd, 0);
    if (!pVmg)
        return v;
    const tt_srpt_t *pSrpt = pVmg->tt_srpt;
    for (int i = 0; pSrpt && i < pSrpt->nr_of_srpts; ++i) {
        const title_info_t &t = pSrpt->title[i];
        // If the disc's third title is title 1 of this set, v[1] becomes 3. The range test keeps a
        // damaged entry from writing outside v.
        if (t.title_set_nr == nTitleSet && t.vts_ttn >= 1 && t.vts_ttn <= nTitles)
            v[t.vts_ttn] = i + 1;
    }
    return v;
}

DvdReaderPtr OpenDvdReader(const std::string &strPath)
{
    static const dvd_logger_cb kQuiet = {&DiscardLog};
    return DvdReaderPtr(DVDOpen2(nullptr, &kQuiet, DiscLibraryPath(strPath).c_str()));
}

} // namespace disc
} // namespace pellicor

/* SPDX-License-Identifier: Zlib */
// Opening the disc library on a folder, an image or a drive, with its log
// lines kept out of the command's output: what it says goes nowhere, and
// failures are told by the callers in their own words.
#ifndef PELLICOR_DISC_DVDREADER_H
#define PELLICOR_DISC_DVDREADER_H

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <memory>
#include <string>
#include <vector>

namespace pellicor {
namespace disc {

struct DvdCloser {
    void operator()(dvd_reader_t *p) const { DVDClose(p); }
};
typedef std::unique_ptr<dvd_reader_t, DvdCloser> DvdReaderPtr;

// NULL when the library cannot open strPath. Drives are opened read-only
// by the library itself.
DvdReaderPtr OpenDvdReader(const std::string &strPath);

// The IFO of title set nTitleSet (0: the disc's own) as the library reads
// it, closed when the pointer goes.
struct IfoCloser {
    void operator()(ifo_handle_t *p) const { ifoClose(p); }
};
typedef std::unique_ptr<ifo_handle_t, IfoCloser> IfoPtr;
// NULL when it cannot be read.
inline IfoPtr OpenIfo(dvd_reader_t *pDvd, int nTitleSet)
{
    return IfoPtr(ifoOpen(pDvd, nTitleSet));
}

// The disc's number of each title of the title set, as a player shows it,
// by the set's own number (1 to nTitles; [0] is 0): from the disc's IFO,
// else the set's own numbers.
std::vector<int> DiscTitleNumbers(dvd_reader_t *pDvd, int nTitleSet, int nTitles);

} // namespace disc
} // namespace pellicor

#endif

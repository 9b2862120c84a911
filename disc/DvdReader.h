/* SPDX-License-Identifier: Zlib */
// Opening the disc library on a folder, an image or a drive, with its log
// lines kept out of the command's output: what it says goes nowhere, and
// failures are told by the callers in their own words.
#ifndef PELLICOR_DISC_DVDREADER_H
#define PELLICOR_DISC_DVDREADER_H

#include <dvdread/dvd_reader.h>
#include <memory>
#include <string>

namespace pellicor {
namespace disc {

struct DvdCloser {
    void operator()(dvd_reader_t *p) const { DVDClose(p); }
};
typedef std::unique_ptr<dvd_reader_t, DvdCloser> DvdReaderPtr;

// NULL when the library cannot open strPath. Drives are opened read-only
// by the library itself.
DvdReaderPtr OpenDvdReader(const std::string &strPath);

} // namespace disc
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// The disc's number of each title of a title set: the disc's IFO lists its
// titles across all sets, each by its set and its number in the set.
#ifndef PELLICOR_DISC_TITLENUMBERS_H
#define PELLICOR_DISC_TITLENUMBERS_H

#include <vector>

#include "DvdReader.h"

namespace pellicor {
namespace disc {

// Indexed by the set's own number (1 to nTitles); where the disc's IFO
// cannot be read, or leaves a title out, the set's own number.
std::vector<int> DiscTitleNumbers(dvd_reader_t *pDvd, int nTitleSet, int nTitles);

} // namespace disc
} // namespace pellicor

#endif

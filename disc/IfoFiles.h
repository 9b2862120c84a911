/* SPDX-License-Identifier: Zlib */
// The two copies of a title set's information file (the IFO and its
// backup, the BUP), read and parsed one at a time: the disc library reads
// whichever of the two it can, and to choose between them each must be
// judged on its own. Both run the library in a child process, since a
// damaged file system or IFO can make it read past its buffers.
#ifndef PELLICOR_DISC_IFOFILES_H
#define PELLICOR_DISC_IFOFILES_H

#include <string>

#include "NavLayout.h"

namespace pellicor {
namespace disc {

// VIDEO_TS.IFO, VTS_01_0.BUP: the name of title set nTitleSet's (0: the
// disc's own) information file or its backup.
std::string InfoFileName(int nTitleSet, bool bBackup);

// The bytes of the file as the disc (folder, image or drive) holds it.
// False, with strBytes empty, when it is missing or cannot be read whole.
bool ReadInfoFile(const std::string &strDisc, int nTitleSet, bool bBackup, std::string &strBytes);

struct IfoContent {
    NavLayout titles;   // empty for the disc's own file
    NavLayout menu;     // empty when there is no menu
    int nTitleSets = 0; // how many title sets the disc's own file names; 0 in a title set's
    // Entries the file's own tables contradict: a cell that ends before it
    // starts, VOBU starts out of order, a cell that starts on no VOBU, a
    // program chain's cell that is in no cell address table.
    int nProblems = 0;
};

// Parses strBytes as title set nTitleSet's information file the way the
// disc library reads it. False when the library refuses it (or dies on it).
bool ParseIfo(const std::string &strBytes, int nTitleSet, IfoContent &content);

} // namespace disc
} // namespace pellicor

#endif

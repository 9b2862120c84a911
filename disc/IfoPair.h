/* SPDX-License-Identifier: Zlib */
// Choosing between a title set's IFO and its BUP: each is read and parsed
// on its own, and the one that parses with the fewest contradictions is
// kept (the IFO when they tie). What a player reads is then that copy,
// whichever of the two files it opens.
#ifndef PELLICOR_DISC_IFOPAIR_H
#define PELLICOR_DISC_IFOPAIR_H

#include <string>

#include "IfoFiles.h"

namespace pellicor {
namespace disc {

struct IfoPairOutcome {
    int nTitleSet = 0;     // 0: the disc's own VIDEO_TS.IFO
    bool bIfoRead = false; // the file could be read whole
    bool bBupRead = false;
    bool bIfoParsed = false; // and the disc library accepts it
    bool bBupParsed = false;
    int nIfoProblems = 0; // contradictions in its tables (IfoContent::nProblems)
    int nBupProblems = 0;
    bool bIdentical = false;  // both read, byte for byte the same
    bool bKeptBackup = false; // the BUP is the copy kept
    bool Lost() const { return !bIfoParsed && !bBupParsed; }
};

struct IfoChoice {
    IfoPairOutcome outcome;
    std::string strBytes; // the copy kept; empty when both are lost
    IfoContent content;   // what it says
};

// Reads, parses and judges title set nTitleSet's pair on strDisc (a
// folder, an image or a drive). choice.outcome.Lost() when neither parses.
void ChooseIfo(const std::string &strDisc, int nTitleSet, IfoChoice &choice);

} // namespace disc
} // namespace pellicor

#endif

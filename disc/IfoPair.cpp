// SPDX-License-Identifier: Zlib
#include "IfoPair.h"

namespace pellicor {
namespace disc {

// Reads both copies of an information file, parses each on its own, or once when their bytes are
// equal, and keeps the better one; when neither parses, the choice's bytes and content stay empty.
void ChooseIfo(const std::string &strDisc, int nTitleSet, IfoChoice &choice)
{
    choice = IfoChoice();
    IfoPairOutcome &o = choice.outcome;
    o.nTitleSet = nTitleSet;
    std::string strIfo, strBup;
    IfoContent ifo, bup;
    o.bIfoRead = ReadInfoFile(strDisc, nTitleSet, false, strIfo);
    o.bBupRead = ReadInfoFile(strDisc, nTitleSet, true, strBup);
    o.bIdentical = o.bIfoRead && o.bBupRead && strIfo == strBup;
    o.bIfoParsed = o.bIfoRead && ParseIfo(strIfo, nTitleSet, ifo);
    if (o.bIdentical) {
        o.bBupParsed = o.bIfoParsed;
        bup = ifo;
    } else {
        o.bBupParsed = o.bBupRead && ParseIfo(strBup, nTitleSet, bup);
    }
    o.nIfoProblems = ifo.nProblems;
    o.nBupProblems = bup.nProblems;
    if (o.Lost())
        return;
    // The backup must be strictly better: 3 problems against its 1 keeps the backup, 2 against 2
    // keeps the IFO.
    o.bKeptBackup = !o.bIdentical && o.bBupParsed && (!o.bIfoParsed || bup.nProblems < ifo.nProblems);
    choice.strBytes = o.bKeptBackup ? strBup : strIfo;
    choice.content = o.bKeptBackup ? bup : ifo;
}

} // namespace disc
} // namespace pellicor

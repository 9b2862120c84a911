/* SPDX-License-Identifier: Zlib */
// The navigation check of a disc's scan: what a player would meet on the
// disc (a cell or VOBU that starts with no NAV pack, a broken next_vobu
// chain, a NAV pack at odds with its place, an IFO that differs from its
// BUP), told in the report of the stream it belongs with. The findings are
// plain data, so that the reports know nothing of the disc component.
#ifndef PELLICOR_CLI_NAVIGATIONCHECK_H
#define PELLICOR_CLI_NAVIGATIONCHECK_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DamageStretch.h"

namespace pellicor {
namespace cli {

struct BatchItem;

struct NavigationFinding {
    const char *pszKind = ""; // its name in JSON: "cell-without-nav", "chain-broken", ...
    std::string strFile;      // the stream (VTS_01, VTS_01_0, VIDEO_TS) or the IFO (VTS_01_0.IFO)
    std::string strText;      // the sentence the disc component tells it in
    int64_t llSector = -1;    // in strFile; -1 for an IFO
    // strFile is the stream of the item that holds the finding: llSector
    // places it there. A finding with no item of its own (an IFO, a menu
    // not scanned), or in a stream that lacks a part (whose sectors the
    // scan no longer counts as the IFO does), goes to its title set's
    // titles, or the disc's first.
    bool bInStream = false;
    TitlePlace place;          // where a player meets it; 0 when not known
    double dTitleSeconds = -1; // from the start of its title; -1 when not known
};

// Checks the disc strDisc and hands each finding to one of vItems[nFirst]
// and after (the disc's streams, as TitlePlan::AddDisc made them). Returns
// EXIT_OK, or EXIT_READ (told on stderr) when the check could not finish;
// with bRescue that is only told, as the scan reads past what cannot be
// read and the check cannot.
int CheckDiscNavigation(const std::string &strDisc, bool bRescue, std::vector<std::unique_ptr<BatchItem>> &vItems,
                        size_t nFirst);

} // namespace cli
} // namespace pellicor

#endif

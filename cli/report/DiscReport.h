/* SPDX-License-Identifier: Zlib */
// What repair --dvd did beside the streams, once they are written: the IFO
// and BUP pairs and the navigation pass over each stream, told as text
// after the files' summaries and as the JSON document's "disc".
#ifndef PELLICOR_CLI_REPORT_DISCREPORT_H
#define PELLICOR_CLI_REPORT_DISCREPORT_H

#include <cstdint>
#include <string>
#include <vector>

namespace pellicor {
namespace cli {

struct DiscInfoPair {
    std::string strIfo, strBup; // VTS_01_0.IFO, VTS_01_0.BUP
    bool bIdentical = true;     // both were read whole and alike
    bool bFromBackup = false;   // both written from the BUP
    bool bOtherDamaged = false; // the one not kept was there but damaged; else missing
};

struct DiscNavStream {
    std::string strStream; // VIDEO_TS, VTS_01, ...
    int64_t llVobus = 0;
    int64_t llMended = 0; // NAV packs that were there, mended
    int64_t llMade = 0;   // VOBUs that had none, given one
};

struct DiscOutcome {
    std::string strVideoTs; // the folder written
    std::vector<DiscInfoPair> vPairs;
    std::vector<DiscNavStream> vStreams;
};

void PrintDiscOutcome(const DiscOutcome &disc);
// The value of the document's "disc".
std::string DiscOutcomeJson(const DiscOutcome &disc);

} // namespace cli
} // namespace pellicor

#endif

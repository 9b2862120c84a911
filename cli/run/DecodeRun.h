/* SPDX-License-Identifier: Zlib */
// scan --decode and repair --decode: the decode check run on what a scan
// read, and on what a repair wrote, once the engine is done with it.
#ifndef PELLICOR_CLI_DECODERUN_H
#define PELLICOR_CLI_DECODERUN_H

#include <string>

#include "DecodeCheck.h"

namespace pellicor {
namespace cli {

class SourceFile;
struct BatchItem;

// What the check found in one stream; bRan false: it was not asked for.
struct DecodeFindings {
    bool bRan = false;
    std::string strError; // it could not decode the stream, and why
    decode::DecodeResult result;
};

// Decodes the stream of source, which is opened (by strName) and closed
// again here.
DecodeFindings CheckDecoding(SourceFile &source, const std::string &strName);

// Once the engine is done with item: its source decoded, and with
// bRepair the target it wrote, when it was written.
void CheckItemDecoding(BatchItem &item, bool bRepair);

} // namespace cli
} // namespace pellicor

#endif

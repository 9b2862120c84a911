// SPDX-License-Identifier: Zlib
// Where the decode check is not built: --decode says so.
#include "Batch.h"
#include "DecodeRun.h"
#include "ExitStatus.h"

namespace pellicor {
namespace cli {

DecodeFindings CheckDecoding(SourceFile &, const std::string &)
{
    DecodeFindings f;
    f.bRan = true;
    f.strError = "--decode is not supported on this system yet";
    return f;
}

void CheckItemDecoding(BatchItem &item, bool bRepair)
{
    if (!item.bEngineRan)
        return;
    item.decodedSource = CheckDecoding(item.source, item.strSource);
    if (bRepair && item.nStatus == EXIT_OK)
        item.decodedTarget = item.decodedSource;
}

} // namespace cli
} // namespace pellicor

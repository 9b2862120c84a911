// SPDX-License-Identifier: Zlib
#include "DecodeRun.h"

#include "Batch.h"
#include "ExitStatus.h"
#include "SourceFile.h"
#include "platform/Module.h"

namespace pellicor {
namespace cli {

// The check from its module, loaded on the first call; nullptr with
// strWhy set when it cannot be.
static decode::DecodeStreamFn FindDecoder(std::string &strWhy)
{
    void *pEntry = FindModuleSymbol(decode::kDecodeModuleName, decode::kDecodeModuleEntry, strWhy);
    if (!pEntry)
        return nullptr;
    // The module's entry takes the version this program expects and hands back the check, or null
    // when it has none to offer for it.
    const decode::DecodeStreamFn pDecode =
        reinterpret_cast<decode::DecodeModuleEntryFn>(pEntry)(decode::kDecodeModuleVersion);
    if (!pDecode)
        strWhy = std::string(decode::kDecodeModuleName) + " is from another version of pellicor";
    return pDecode;
}

DecodeFindings CheckDecoding(SourceFile &source, const std::string &strName)
{
    DecodeFindings f;
    // Set before anything can fail: a check that could not be made also counts as run, and
    // strError tells why.
    f.bRan = true;
    std::string strWhy;
    const decode::DecodeStreamFn pDecode = FindDecoder(strWhy);
    if (!pDecode) {
        f.strError = "cannot decode " + strName + ": the decode check is not available (" + strWhy + ")";
        return f;
    }
    if (source.Open(strName, f.strError) != EXIT_OK)
        return f;
    const PellicorExtSource ops = source.Ops();
    // Adapts the source's reader to the decoder's. An error becomes -1 only when no byte was read;
    // a short read returns its count, so the bytes before a bad spot still get decoded. The length
    // is narrowed to 32 bits, and ops is held by reference, so it must outlive the decoding.
    const decode::ReadAt read = [&ops](uint8_t *p, int64_t nLen, int64_t llOffset) -> int64_t {
        int nError = 0;
        const uint32_t n = ops.pfnReadAt(ops.pContext, p, uint32_t(nLen), llOffset, &nError);
        return n == 0 && nError != 0 ? -1 : int64_t(n);
    };
    const int64_t llSize = ops.pfnSize ? ops.pfnSize(ops.pContext) : source.Size();
    if (!pDecode(read, llSize, f.result, strWhy))
        f.strError = "cannot decode " + strName + ": " + strWhy;
    source.Close();
    return f;
}

void CheckItemDecoding(BatchItem &item, bool bRepair)
{
    // An item that failed before its run, or had nothing to read, is not decoded.
    if (!item.bEngineRan)
        return;
    // Opens the item's source anew, as the batch closed it when the run ended. This happens even
    // if the repair failed.
    item.decodedSource = CheckDecoding(item.source, item.strSource);
    // Only a successful repair has its target decoded.
    if (bRepair && item.nStatus == EXIT_OK) {
        SourceFile target;
        item.decodedTarget = CheckDecoding(target, item.strTarget);
    }
}

} // namespace cli
} // namespace pellicor

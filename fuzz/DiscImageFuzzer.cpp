// SPDX-License-Identifier: Zlib
// Malformed disc images through the disc reader and the engine: whatever
// the bytes, listing the disc, opening each stream, the encryption check,
// the IFO's titles and a whole repair of every stream end without a fault,
// and no stream claims more than the image holds.
//
// An image is mostly zeros, so the input is the image's sectors that are
// not: records of a sector number (two bytes, little-endian, below 4096:
// images of up to 8 MiB), a length (two bytes, at most 2048) and that many
// bytes, the rest of the sector zeros. fuzz/make-corpus.sh makes the seeds
// from a real image.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Disc.h"
#include "PellicorExt.h"
#include "ScrambleCheck.h"
#include "TitleInfo.h"
#include "pellicor.h"

namespace {

const size_t kSector = 2048;
const size_t kMaxSectors = 4096;

void Require(bool bHolds, const char *pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "invariant broken: %s\n", pszWhat);
        std::abort();
    }
}

std::vector<uint8_t> Expand(const uint8_t *p, size_t n)
{
    std::vector<uint8_t> image;
    for (size_t i = 0; i + 4 <= n;) {
        const size_t nSector = size_t(p[i] | p[i + 1] << 8) % kMaxSectors;
        const size_t nLength = std::min<size_t>(size_t(p[i + 2] | p[i + 3] << 8) % (kSector + 1), n - i - 4);
        i += 4;
        if (image.size() < (nSector + 1) * kSector)
            image.resize((nSector + 1) * kSector);
        std::copy(p + i, p + i + nLength, image.begin() + long(nSector * kSector));
        i += nLength;
    }
    return image;
}

void RepairStream(const PellicorExtSource &source)
{
    PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
    if (!h)
        return;
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = nullptr;
    settings.pSource = &source;
    settings.bDryRun = 1;
    settings.nClockStart = PELLICOR_EXT_CLOCK_KEEP;
    PellicorExt_Configure(h, &settings);
    StartRepair(h);
    while (!PellicorExt_HasRunEnded(h))
        std::this_thread::yield();
    StopRepair(h);
    const PellicorExtStats stats = PellicorExt_GetStats(h);
    Require(stats.llCopyEnd <= stats.llSourceSize, "the copy ends past the stream");
    Pellicor_Uninit(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
    const std::vector<uint8_t> image = Expand(pData, nSize);
    // The reader takes a path: a file in memory, named through /proc.
    const int nFd = memfd_create("disc-image", MFD_CLOEXEC);
    if (nFd < 0)
        return 0;
    if (write(nFd, image.data(), image.size()) == ssize_t(image.size())) {
        const std::string strPath = "/proc/self/fd/" + std::to_string(nFd);
        pellicor::disc::Disc disc;
        std::string strError;
        if (disc.Open(strPath, strError) == pellicor::disc::OPEN_OK) {
            for (const pellicor::disc::StreamInfo &info : disc.Streams()) {
                const int64_t llReadable = info.ReadableSize();
                Require(llReadable <= int64_t(image.size()), "a stream larger than the image");
                std::vector<pellicor::disc::TitleInfo> vTitles;
                pellicor::disc::ReadTitleInfo(strPath, info.nTitleSet, vTitles);
                std::unique_ptr<pellicor::disc::Stream> pSource = disc.NewSource(info);
                if (!pSource->Open(strError))
                    continue;
                Require(pSource->Size() <= llReadable, "a source larger than its parts");
                pellicor::disc::CheckScrambling(pSource->Ops(), pSource->Size());
                RepairStream(pSource->Ops());
                pSource->Close();
            }
        }
    }
    close(nFd);
    return 0;
}

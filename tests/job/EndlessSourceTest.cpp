// SPDX-License-Identifier: Zlib
// Sources that read on past the size they had when they were opened: a
// character device that never ends, a stream still growing. The run reads
// up to that size and ends there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "JobRun.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "TestFiles.h"

using namespace pellicor::test;

namespace {

// Far longer than any run of these tests reads when it stops where it
// should; on a run that does not, the test fails instead of hanging.
const auto kPatience = std::chrono::seconds(60);

// Starts the job and waits for its run to end by itself, at most kPatience;
// false when it had to be stopped.
bool RunEndsByItself(PELLICOR_HANDLE h)
{
    StartRepair(h);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!PellicorExt_HasRunEnded(h) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool bEnded = PellicorExt_HasRunEnded(h) != 0;
    StopRepair(h);
    return bEnded;
}

// A source whose size says llSize bytes while its reads give the packs of
// a clean stream far past that, as a file being written to does.
struct GrowingSource {
    Bytes stream = CleanStream(64);
    int64_t llSize = 0;
    int64_t llReadable = 0;

    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
    {
        const GrowingSource *p = static_cast<GrowingSource *>(pThis);
        *pnError = 0;
        const int64_t llEnd = std::min(llOffset + int64_t(nLen), p->llReadable);
        uint8_t *pOut = static_cast<uint8_t *>(pBuf);
        for (int64_t ll = llOffset; ll < llEnd; ++ll)
            *pOut++ = p->stream[size_t(ll % int64_t(p->stream.size()))];
        return llEnd > llOffset ? uint32_t(llEnd - llOffset) : 0;
    }
    static int64_t Size(void *pThis) { return static_cast<GrowingSource *>(pThis)->llSize; }
};

} // namespace

#if !defined(_WIN32)
TEST(EndlessSource, ACharacterDeviceThatNeverEndsEndsTheRunAtItsMeasuredSize)
{
    // Through the eight exports alone, as a host that does not refuse
    // devices calls them: /dev/zero measures 0 bytes and holds no cell.
    TempDir dir;
    const PathString src = ToLibraryPath("/dev/zero"), dst = ToLibraryPath(dir / "out.vob");
    PELLICOR_HANDLE h = Pellicor_Init(src.c_str(), dst.c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(RunEndsByItself(h));
    EXPECT_EQ(CodeName(GetRetCode(h)), CodeName(REPAIR_E_NO_CELL));
    EXPECT_EQ(PellicorExt_GetStats(h).llSourceSize, 0);
    Pellicor_Uninit(h);
    EXPECT_FALSE(Exists(dir / "out.vob"));
}
#endif

TEST(EndlessSource, AStreamThatGrowsIsCopiedAsFarAsItsSizeWhenOpened)
{
    for (const bool bSalvage : {false, true}) {
        SCOPED_TRACE(bSalvage ? "salvage" : "plain");
        GrowingSource source;
        // Not on a pack boundary: the last pack measured is cut off.
        source.llSize = 100 * 2048 + 700;
        source.llReadable = 20000 * 2048;

        // What the first llSize bytes give as a file.
        TempDir dir;
        Bytes measured(size_t(source.llSize));
        int nError = 0;
        GrowingSource::ReadAt(&source, measured.data(), uint32_t(measured.size()), 0, &nError);
        WriteBytes(dir / "measured.vob", measured);
        const PathString in = ToLibraryPath(dir / "measured.vob"), want = ToLibraryPath(dir / "want.vob");
        const PathString out = ToLibraryPath(dir / "out.vob");
        PellicorExtSettings settings = QuietSettings();
        settings.bSalvage = bSalvage;
        PELLICOR_HANDLE hFile = Pellicor_Init(in.c_str(), want.c_str());
        ASSERT_EQ(PellicorExt_Configure(hFile, &settings), PELLICOR_EXT_OK);
        ASSERT_TRUE(RunEndsByItself(hFile));
        ASSERT_EQ(CodeName(GetRetCode(hFile)), CodeName(REPAIR_OK));
        const int64_t llWantEnd = PellicorExt_GetStats(hFile).llCopyEnd;
        Pellicor_Uninit(hFile);

        PellicorExtSource ops = {};
        ops.pContext = &source;
        ops.pfnReadAt = &GrowingSource::ReadAt;
        ops.pfnSize = &GrowingSource::Size;
        settings.pSource = &ops;
        // The path given for the source goes unused: the operations read.
        PELLICOR_HANDLE h = Pellicor_Init(in.c_str(), out.c_str());
        ASSERT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
        ASSERT_TRUE(RunEndsByItself(h));
        EXPECT_EQ(CodeName(GetRetCode(h)), CodeName(REPAIR_OK));
        // Salvage keeps what is left of the pack cut off at the size.
        EXPECT_EQ(llWantEnd, bSalvage ? source.llSize : 100 * 2048);
        EXPECT_EQ(PellicorExt_GetStats(h).llCopyEnd, llWantEnd);
        Pellicor_Uninit(h);
        EXPECT_TRUE(ReadBytes(dir / "out.vob") == ReadBytes(dir / "want.vob"));
    }
}

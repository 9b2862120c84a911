// SPDX-License-Identifier: Zlib
// The exported functions at their edges: a NULL handle, and jobs made with
// missing or empty paths.
#include <gtest/gtest.h>

#include "EventLog.h"
#include "JobRun.h"
#include "PackBuilder.h"
#include "api/PellicorExt.h"

using namespace pellicor::test;

TEST(NullHandle, EveryExportAcceptsItAndDoesNothing)
{
    EventLog log;
    EXPECT_EQ(Pellicor_Uninit(nullptr), 1);
    EXPECT_EQ(StartRepair(nullptr), 1);
    EXPECT_EQ(StopRepair(nullptr), 1);
    EXPECT_EQ(SetProcPercRange(nullptr, 0, 10), 1);
    EXPECT_EQ(SetProcPercRange(nullptr, 10, 0), 1);
    EXPECT_EQ(GetProcPercValue(nullptr), 0);
    EXPECT_EQ(GetRetCode(nullptr), 0);
    SetCallback(nullptr, &LogAs<1>, &log);
    SetCallback(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Events().empty());
}

namespace {

enum PathArg { kNull, kEmpty, kReal };

struct PathCase {
    const char *pszName;
    PathArg src;
    PathArg dst;
    int32_t nRetCode;
};

const PathCase kPathCases[] = {
    {"source NULL", kNull, kReal, REPAIR_E_NO_PATH},       {"target NULL", kReal, kNull, REPAIR_E_NO_PATH},
    {"both NULL", kNull, kNull, REPAIR_E_NO_PATH},         {"both empty", kEmpty, kEmpty, REPAIR_E_OPEN_SOURCE},
    {"source empty", kEmpty, kReal, REPAIR_E_OPEN_SOURCE}, {"target empty", kReal, kEmpty, REPAIR_E_OPEN_TARGET},
};

const pellicor_char16 *PathFor(PathArg arg, const PathString &real)
{
    static const pellicor_char16 kEmptyPath[1] = {0};
    return arg == kNull ? nullptr : arg == kEmpty ? kEmptyPath : real.c_str();
}

} // namespace

// Every run of such a job ends before anything is written: no event, no
// target, the source as it was. Two runs, since each run decides anew.
TEST(MissingPaths, EveryRunEndsAtOnceWithoutTouchingFiles)
{
    for (const PathCase &c : kPathCases) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        const Bytes source = WriteCleanSource(dir / "in.vob", 4);
        const PathString src = ToLibraryPath(dir / "in.vob");
        const PathString dst = ToLibraryPath(dir / "out.vob");

        PELLICOR_HANDLE h = Pellicor_Init(PathFor(c.src, src), PathFor(c.dst, dst));
        ASSERT_NE(h, nullptr);
        const PellicorExtSettings settings = QuietSettings();
        PellicorExt_Configure(h, &settings);
        EventLog log;
        SetCallback(h, &LogAs<1>, &log);
        for (int nRun = 0; nRun < 2; ++nRun) {
            EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(c.nRetCode)) << "run " << nRun;
            EXPECT_EQ(GetProcPercValue(h), 0);
        }
        EXPECT_EQ(Pellicor_Uninit(h), 1);

        EXPECT_TRUE(log.Events().empty());
        EXPECT_FALSE(Exists(dir / "out.vob"));
        EXPECT_EQ(ReadBytes(dir / "in.vob"), source);
    }
}

// A job that is made and stopped without ever running: StopRepair and
// Pellicor_Uninit have no worker to wait for.
TEST(MissingPaths, StopOnAJobThatNeverRanReturnsAtOnce)
{
    TempDir dir;
    WriteCleanSource(dir / "in.vob", 4);
    PELLICOR_HANDLE h = Pellicor_Init(ToLibraryPath(dir / "in.vob").c_str(), ToLibraryPath(dir / "out.vob").c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(StopRepair(h), 1);
    EXPECT_EQ(StopRepair(h), 1);
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);
    EXPECT_EQ(GetProcPercValue(h), 0);
    EXPECT_EQ(Pellicor_Uninit(h), 1);
    EXPECT_FALSE(Exists(dir / "out.vob"));
}

/*
 * Runs RepairFile over two streams, ten built packs and the real ntsc.vob, and expects REPAIR_OK
 * and a target equal to its source byte for byte in both cases.
 */
#include <gtest/gtest.h>

#include "PackBuilder.h"
#include "TestFiles.h"

using namespace pellicor::test;

TEST(Smoke, CleanStreamCopiesByteForByte)
{
    TempDir dir;
    Bytes src = CleanStream(10, 0);
    WriteBytes(dir / "in.vob", src);
    RunResult r = RepairFile(dir / "in.vob", dir / "out.vob");
    EXPECT_EQ(r.nRetCode, REPAIR_OK);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), src);
}

TEST(Smoke, RealStream)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    TempDir dir;
    RunResult r = RepairFile(ntsc, dir / "out.vob");
    EXPECT_EQ(r.nRetCode, REPAIR_OK);
    EXPECT_EQ(ReadBytes(dir / "out.vob"), ReadBytes(ntsc));
}

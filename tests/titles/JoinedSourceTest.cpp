// SPDX-License-Identifier: Zlib
// Files read as one stream: a read at any offset and of any length gives
// the bytes of the files joined, across every seam, empty files included.
#include <gtest/gtest.h>

#include <random>

#include "JoinedSource.h"
#include "SourceBytes.h"
#include "TestFiles.h"
#include "TestSeed.h"
#include "TitleFixture.h"

using namespace pellicor::test;
using pellicor::disc::JoinedSource;

TEST(JoinedSource, ReadsAnywhereGiveTheFilesJoined)
{
    TempDir dir;
    // The seams lie at 5000 (twice, around the empty file), 7048 and 7049 of 77050 bytes in all.
    // The second 4096-byte read below, from 4096 to 8191, therefore crosses every one of them in a
    // single call.
    const Bytes parts[] = {RandomBytes(5000, 1), Bytes(), RandomBytes(2048, 2), RandomBytes(1, 3),
                           RandomBytes(70001, 4)};
    std::vector<std::string> vPaths;
    Bytes whole;
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
        const fs::path path = dir / ("part" + std::to_string(i));
        WriteBytes(path, parts[i]);
        vPaths.push_back(path.string());
        whole.insert(whole.end(), parts[i].begin(), parts[i].end());
    }
    JoinedSource source(vPaths);
    std::string strError;
    ASSERT_TRUE(source.Open(strError)) << strError;
    const PellicorExtSource ops = source.Ops();
    ASSERT_EQ(ops.pfnSize(ops.pContext), int64_t(whole.size()));
    EXPECT_TRUE(ReadAll(ops, 4096) == whole);

    std::mt19937_64 rng(TestSeed());
    // Offsets reach up to 4999 bytes past the end, where a read must give 0 bytes and still report
    // no error.
    ExpectRandomReadsMatch(ops, whole, rng, 2000, 9000);
    source.Close();
    EXPECT_EQ(source.Size(), 0);
}

TEST(JoinedSource, AMissingOrUnjoinablePartIsToldByName)
{
    TempDir dir;
    WriteBytes(dir / "a", RandomBytes(100, 5));
    fs::create_directory(dir / "folder");
    // In the first case the part that opens comes first, so the message must name the part that
    // failed and not simply the first in the list.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{(dir / "a").string(), (dir / "missing").string()}, "cannot open " + (dir / "missing").string()},
        {{(dir / "folder").string()}, "cannot join " + (dir / "folder").string()},
    };
    for (const auto &c : cases) {
        JoinedSource source(c.first);
        std::string strError;
        EXPECT_FALSE(source.Open(strError));
        // Only the beginning is compared, which leaves the wording after the path free.
        EXPECT_EQ(strError.compare(0, c.second.size(), c.second), 0) << strError;
    }
}

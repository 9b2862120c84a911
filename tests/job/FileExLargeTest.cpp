// SPDX-License-Identifier: Zlib
// 64-bit offsets: a sparse file of 5 GiB, written and read past 4 GiB.
#include <gtest/gtest.h>

#include "FileProbe.h"

using namespace pellicor::test;

TEST(FileExLarge, SeekTellSizeAndReadAtBeyondFourGiB)
{
    // Widening to int64_t before the shift matters, since 5 << 30 overflows a 32-bit int. The mark
    // lies at 4294979641, which cut to 32 bits would be 12345, so a truncated offset shows up as a
    // wrong position.
    const int64_t llSize = int64_t(5) << 30;
    const int64_t llMarkPos = (int64_t(4) << 30) + 12345;
    TempDir dir;
    {
        FileProbe file;
        ASSERT_EQ(file.Open(dir / "big.bin", "wb"), 1);
        ASSERT_EQ(file.Seek(llMarkPos, 0), 0);
        EXPECT_EQ(file.Tell(), llMarkPos);
        ASSERT_EQ(file.Write("MARK", 4), 4u);
        // Three bytes written from llSize - 3 end the file at exactly 5 GiB; the ranges skipped by
        // seeking read back as zeros.
        ASSERT_EQ(file.Seek(llSize - 3, 0), 0);
        ASSERT_EQ(file.Write("END", 3), 3u);
        EXPECT_EQ(file.GetSize(), llSize);
        EXPECT_EQ(file.Tell(), llSize);
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(fs::file_size(dir / "big.bin"), uint64_t(llSize));

    FileProbe file;
    ASSERT_EQ(file.Open(dir / "big.bin", "rb"), 1);
    EXPECT_EQ(file.GetSize(), llSize);
    EXPECT_EQ(file.Tell(), 0);
    ASSERT_EQ(file.Seek(llMarkPos, 0), 0);
    EXPECT_EQ(file.Tell(), llMarkPos);
    EXPECT_EQ(ReadString(file, 4), "MARK");
    // Reading MARK left the position at llMarkPos + 4, so going back 5 lands on the zero byte
    // before it.
    ASSERT_EQ(file.Seek(-int64_t(4) - 1, 1), 0);
    EXPECT_EQ(file.Tell(), llMarkPos - 1);
    EXPECT_EQ(ReadString(file, 5), std::string("\0MARK", 5));
    ASSERT_EQ(file.Seek(-3, 2), 0);
    EXPECT_EQ(file.Tell(), llSize - 3);
    EXPECT_EQ(file.GetSize(), llSize);
    EXPECT_EQ(file.Tell(), llSize - 3);
    EXPECT_EQ(ReadString(file, 100), "END");
    EXPECT_EQ(ReadString(file, 100), "");

    // Reads at an offset, below the stream, past 4 GiB and up to the end.
    char at[8];
    EXPECT_EQ(file.ReadAt(at, 8, llMarkPos - 2), 8u);
    EXPECT_EQ(std::string(at, 8), std::string("\0\0MARK\0\0", 8));
    // Only 3 bytes remain here, so the rest of the buffer is not compared.
    EXPECT_EQ(file.ReadAt(at, 8, llSize - 3), 3u);
    EXPECT_EQ(std::string(at, 3), "END");
    EXPECT_EQ(file.HasError(), 0);
}

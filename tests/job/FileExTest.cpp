// SPDX-License-Identifier: Zlib
// The file object over ordinary files: opening and reopening, sizes and
// positions, short reads, refused modes, origins and paths.
#include <gtest/gtest.h>

#include <cstdio>

#include "FileProbe.h"
#include "JobRun.h"
#include "PackBuilder.h"
#include "ProcessCounts.h"

using namespace pellicor::test;

namespace {

Bytes Counting(size_t n)
{
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

} // namespace

// A relative name without any dot, so that no folder of the temporary path
// can lend it one.
TEST(FileEx, PathWithoutADotOpensAsAFile)
{
    TempDir dir;
    WriteBytes(dir / "plainfile", Bytes{'a', 'b', 'c', 'd', 'e'});
    CurrentFolder cwd(dir.Path());
    FileProbe file;
    ASSERT_EQ(file.Open(Utf16("plainfile"), "rb"), 1);
    EXPECT_TRUE(file.HasStream());
    EXPECT_FALSE(file.IsIsoMember());
    EXPECT_EQ(file.GetSize(), 5);
    EXPECT_EQ(ReadString(file, 16), "abcde");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.HasStream());
    EXPECT_EQ(file.GetPath(), nullptr);
}

// A failed open first closes the stream the object held: what was written
// reaches the file, and the file is free to be removed.
TEST(FileEx, ReopenClosesTheOldStreamAlsoWhenTheNewOpenFails)
{
    TempDir dir;
    const int nHandlesBefore = CountOpenHandles();
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "a.bin", "wb"), 1);
    EXPECT_EQ(file.Write("first", 5), 5u);
    ASSERT_EQ(file.Open(dir / "b.bin", "wb"), 1);
    EXPECT_EQ(ReadBytes(dir / "a.bin"), (Bytes{'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(file.Write("second", 6), 6u);

    EXPECT_EQ(file.Open(dir / "missing" / "c.bin", "rb"), 0);
    EXPECT_FALSE(file.HasStream());
    EXPECT_EQ(file.GetPath(), nullptr);
    EXPECT_EQ(ReadBytes(dir / "b.bin"), (Bytes{'s', 'e', 'c', 'o', 'n', 'd'}));
    if (nHandlesBefore >= 0) {
        EXPECT_EQ(CountOpenHandles(), nHandlesBefore);
    }
    EXPECT_TRUE(fs::remove(dir / "b.bin"));
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    EXPECT_EQ(file.Write("x", 1), 0u);
}

TEST(FileEx, GetSizeOfAnEmptyFileIsZero)
{
    TempDir dir;
    WriteBytes(dir / "empty.bin", Bytes());
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "empty.bin", "rb"), 1);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.Tell(), 0);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST(FileEx, GetSizeKeepsThePosition)
{
    TempDir dir;
    const Bytes content = Counting(10000);
    WriteBytes(dir / "data.bin", content);
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "data.bin", "rb"), 1);
    Bytes head(1234);
    ASSERT_EQ(file.Read(head.data(), 1234), 1234u);
    EXPECT_EQ(file.GetSize(), 10000);
    EXPECT_EQ(file.Tell(), 1234);
    uint8_t next[4];
    ASSERT_EQ(file.Read(next, 4), 4u);
    EXPECT_EQ(Bytes(next, next + 4), Bytes(content.begin() + 1234, content.begin() + 1238));
}

TEST(FileEx, ReadNearTheEndIsShortAndZeroAtTheEnd)
{
    TempDir dir;
    const Bytes content = Counting(5000);
    WriteBytes(dir / "data.bin", content);
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "data.bin", "rb"), 1);
    ASSERT_EQ(file.Seek(4000, 0), 0);
    Bytes tail(2048);
    ASSERT_EQ(file.Read(tail.data(), 2048), 1000u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 1000), Bytes(content.begin() + 4000, content.end()));
    EXPECT_EQ(file.Read(tail.data(), 2048), 0u);
    EXPECT_EQ(file.HasError(), 0);
}

TEST(FileEx, SeekWithAnUnknownOriginFailsAndStays)
{
    TempDir dir;
    WriteBytes(dir / "data.bin", Counting(100));
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "data.bin", "rb"), 1);
    ASSERT_EQ(file.Seek(10, 0), 0);
    const struct {
        int64_t llOffset;
        int nOrigin;
    } kRefused[] = {{0, 3}, {0, -1}, {5, 3}, {-1, 0}};
    for (const auto &c : kRefused) {
        EXPECT_EQ(file.Seek(c.llOffset, c.nOrigin), -1) << "offset " << c.llOffset << " origin " << c.nOrigin;
        EXPECT_EQ(file.Tell(), 10);
    }
    EXPECT_EQ(file.Seek(5, 1), 0);
    EXPECT_EQ(file.Tell(), 15);
    EXPECT_EQ(file.Seek(-20, 2), 0);
    EXPECT_EQ(file.Tell(), 80);
}

TEST(FileEx, NullOrEmptyModeFailsAndCreatesNothing)
{
    TempDir dir;
    WriteBytes(dir / "data.bin", Counting(10));
    for (const char *pszMode : {static_cast<const char *>(nullptr), ""}) {
        SCOPED_TRACE(pszMode ? "empty mode" : "null mode");
        FileProbe file;
        ASSERT_EQ(file.Open(dir / "data.bin", "rb"), 1);
        EXPECT_EQ(file.Open(dir / "new.bin", pszMode), 0);
        EXPECT_FALSE(file.HasStream());
        EXPECT_EQ(file.Open(dir / "data.bin", pszMode), 0);
        EXPECT_FALSE(Exists(dir / "new.bin"));
    }
}

TEST(FileEx, FolderDoesNotOpen)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    FileProbe file;
    EXPECT_EQ(file.Open(dir / "folder", "rb"), 0);
    EXPECT_FALSE(file.HasStream());
    EXPECT_EQ(file.Open(dir / "folder", "wb"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// Folder and file names beyond ASCII, through the file object and through
// a whole job from one such folder into another.
TEST(FileEx, NonAsciiPaths)
{
    TempDir dir;
    const fs::path greek = dir / "Ελληνικά";
    const fs::path japanese = dir / "日本語のフォルダ";
    fs::create_directory(greek);
    fs::create_directory(japanese);
    const Bytes source = WriteCleanSource(greek / fs::u8path("ταινία.vob"), 6);

    FileProbe file;
    ASSERT_EQ(file.Open(greek / fs::u8path("ταινία.vob"), "rb"), 1);
    EXPECT_EQ(file.GetSize(), int64_t(source.size()));
    file.Close();
    ASSERT_EQ(file.Open(japanese / fs::u8path("映画.bin"), "wb"), 1);
    EXPECT_EQ(file.Write("x", 1), 1u);
    file.Close();
    EXPECT_EQ(ReadBytes(japanese / fs::u8path("映画.bin")), Bytes{'x'});

    const RunResult r = RepairFile(greek / fs::u8path("ταινία.vob"), japanese / fs::u8path("修復.vob"));
    EXPECT_EQ(CodeName(r.nRetCode), CodeName(REPAIR_OK));
    EXPECT_EQ(ReadBytes(japanese / fs::u8path("修復.vob")), source);
}

// A lone high surrogate is not a character. The POSIX file system takes
// names as UTF-8, which cannot spell it: the open fails and nothing is
// made. Windows takes UTF-16 units as they are; there whatever it does is
// reported, and the object's answer must agree with the folder.
TEST(FileEx, UnpairedSurrogateInThePath)
{
    TempDir dir;
    PathString path = ToLibraryPath(dir / "bad");
    path += pellicor_char16(0xD800);
    path += Utf16("name.bin");
    FileProbe file;
    const int nOpened = file.Open(path, "wb");
#ifdef _WIN32
    if (nOpened) {
        EXPECT_EQ(file.Write("x", 1), 1u);
    }
    file.Close();
    EXPECT_EQ(CountEntries(dir.Path()), nOpened ? 1u : 0u);
    std::printf("unpaired surrogate in a path: open %s here\n", nOpened ? "succeeds" : "fails");
#else
    EXPECT_EQ(nOpened, 0);
    EXPECT_FALSE(file.HasStream());
    EXPECT_EQ(CountEntries(dir.Path()), 0u);
    EXPECT_EQ(file.Open(path, "rb"), 0);
#endif
}

// SPDX-License-Identifier: Zlib
// DVD-Video folders and images as the command reads them: the same streams
// and parts from either, a title set read through the disc library giving
// the bytes of its parts joined, and what is no disc told apart.
#include <gtest/gtest.h>

#include <random>

#include "Disc.h"
#include "SourceBytes.h"
#include "TestSeed.h"
#include "TitleFixture.h"
#include "TitleInfo.h"

using namespace pellicor::test;
using namespace pellicor::disc;

namespace {

// Checks the disc reader against streams authored beforehand, and skips when those are missing.
// Describe flattens a disc's streams and parts to text, so that folder and image can be compared
// with one expected string, and Opened gives the tests a disc that should open. The second test
// reads a title set through the source operations and compares it with the joined title, and the
// last one feeds in paths that are no disc and checks both the code and the message.
std::string Describe(const Disc &disc)
{
    std::string s;
    for (const StreamInfo &info : disc.Streams()) {
        s += info.strName + (info.bMenu ? " menu:" : ":");
        for (const Part &part : info.vParts)
            s += " " + part.strName + "=" + (part.bPresent ? std::to_string(part.llSize) : "missing");
        s += "\n";
    }
    return s;
}

Disc Opened(const fs::path &path)
{
    Disc disc;
    std::string strError;
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and do
    // not compile in a function that returns a Disc. After a failure the caller therefore goes on
    // with a disc that did not open.
    EXPECT_EQ(disc.Open(path.string(), strError), OPEN_OK) << strError;
    return disc;
}

} // namespace

TEST(Disc, FolderAndImageShowTheSameStreams)
{
    SKIP_WITHOUT_TITLES();
    const fs::path vts = TitlesDir() / "dvd" / "VIDEO_TS";
    // The sizes come from the file system, so the streams may be authored anew without a change
    // here; the names, their order and the number of parts are fixed.
    const std::string expected = "VIDEO_TS menu: VIDEO_TS.VOB=" + std::to_string(fs::file_size(vts / "VIDEO_TS.VOB")) +
                                 "\n" + "VTS_01: VTS_01_1.VOB=" + std::to_string(fs::file_size(vts / "VTS_01_1.VOB")) +
                                 " VTS_01_2.VOB=" + std::to_string(fs::file_size(vts / "VTS_01_2.VOB")) +
                                 " VTS_01_3.VOB=" + std::to_string(fs::file_size(vts / "VTS_01_3.VOB")) + "\n" +
                                 "VTS_01_0 menu: VTS_01_0.VOB=" + std::to_string(fs::file_size(vts / "VTS_01_0.VOB")) +
                                 "\n" + "VTS_02: VTS_02_1.VOB=" + std::to_string(fs::file_size(vts / "VTS_02_1.VOB")) +
                                 "\n";
    // The folder holding VIDEO_TS, VIDEO_TS itself, and the image.
    for (const fs::path &path : {TitlesDir() / "dvd", vts, TitlesDir() / "dvd.iso"}) {
        SCOPED_TRACE(path.string());
        const Disc disc = Opened(path);
        EXPECT_EQ(Describe(disc), expected);
        // Of the three paths only dvd.iso has the .iso extension; both ways of naming the folder
        // must give DISC_FOLDER.
        EXPECT_EQ(disc.Kind(), path.extension() == ".iso" ? DISC_IMAGE : DISC_FOLDER);
        std::vector<TitleInfo> vTitles;
        ASSERT_TRUE(ReadTitleInfo(path.string(), 1, vTitles));
        ASSERT_EQ(vTitles.size(), 1u);
        EXPECT_EQ(vTitles[0].nChapters, 4);
        // Forty seconds of 30000/1001 frames, as the IFO counts them.
        EXPECT_NEAR(double(vTitles[0].llMillis), 40000.0, 100.0);
    }
}

TEST(Disc, ATitleSetReadsAsItsPartsJoined)
{
    SKIP_WITHOUT_TITLES();
    const Bytes title = ReadBytes(TitlesDir() / "title.vob");
    // One generator serves both sources, so the image's random reads continue the sequence after
    // the folder's; replaying the seed repeats both.
    std::mt19937_64 rng(TestSeed());
    for (const char *pszSource : {"dvd", "dvd.iso"}) {
        SCOPED_TRACE(pszSource);
        const Disc disc = Opened(TitlesDir() / pszSource);
        // Index 1 relies on the order that the test above checks, with the VIDEO_TS menu first.
        // The name is asserted next, so a changed order stops here and not in a confusing mismatch
        // of bytes.
        const StreamInfo &info = disc.Streams()[1];
        ASSERT_EQ(info.strName, "VTS_01");
        EXPECT_EQ(info.ReadableSize(), int64_t(title.size()));
        std::unique_ptr<Stream> pSource = disc.NewSource(info);
        std::string strError;
        ASSERT_TRUE(pSource->Open(strError)) << strError;
        const PellicorExtSource ops = pSource->Ops();
        // Reads that begin and end inside blocks, and ones of whole blocks.
        EXPECT_TRUE(ReadAll(ops, 204800 - 4095) == title);
        // 131072 bytes are 64 whole blocks of 2048, while the 200705 of the read before are 98
        // blocks and one byte.
        EXPECT_TRUE(ReadAll(ops, 2048 * 64) == title);
        ExpectRandomReadsMatch(ops, title, rng, 300, 300000);
        pSource->Close();
    }
}

TEST(Disc, WhatIsNoDiscIsToldApart)
{
    SKIP_WITHOUT_TITLES();
    TempDir dir;
    WriteBytes(dir / "random.iso", RandomBytes(1 << 20, 7));
    fs::create_directory(dir / "empty");
    fs::create_directory(dir / "other");
    WriteBytes(dir / "other" / "notes.txt", RandomBytes(10, 8));
    // An image cut before its file system's anchor.
    const Bytes image = ReadBytes(TitlesDir() / "dvd.iso");
    // 40 sectors are 81920 bytes. That keeps the volume descriptors, which start at sector 16, but
    // not the UDF anchor at sector 256, so the file looks like an image and still does not open.
    WriteBytes(dir / "head.iso", Bytes(image.begin(), image.begin() + 2048 * 40));
    struct Case {
        fs::path path;
        // 1 for a file that looks like an image, 0 for other files and for folders, -1 for a path
        // that does not exist.
        int nLooksLikeImage;
        OpenFailure eFailure;
    } cases[] = {
        {TitlesDir() / "dvd.iso", 1, OPEN_OK},    {TitlesDir() / "title.vob", 0, OPEN_NOT_A_DISC},
        {dir / "random.iso", 0, OPEN_NOT_A_DISC}, {dir / "head.iso", 1, OPEN_NOT_A_DISC},
        {dir / "empty", 0, OPEN_NOT_A_DISC},      {dir / "other", 0, OPEN_NOT_A_DISC},
        {dir / "missing", -1, OPEN_CANNOT_READ},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(Disc::LooksLikeImage(c.path.string()), c.nLooksLikeImage);
        // A new Disc for each case, so that no result can rest on what an earlier Open left
        // behind.
        Disc disc;
        std::string strError;
        EXPECT_EQ(disc.Open(c.path.string(), strError), c.eFailure);
        // The message must be empty exactly when the disc opened; each failure has to name the
        // path it was given.
        EXPECT_EQ(strError.empty(), c.eFailure == OPEN_OK) << strError;
        if (c.eFailure != OPEN_OK) {
            EXPECT_NE(strError.find(c.path.string()), std::string::npos) << strError;
        }
    }
}

// SPDX-License-Identifier: Zlib
// Paths whose last dot-suffix begins with ".iso:" name a member of a disc
// image: accepted without any file being opened, created or emptied.
#include <gtest/gtest.h>

#include <string>

#include "EventLog.h"
#include "FileProbe.h"
#include "JobRun.h"
#include "PackBuilder.h"

using namespace pellicor::test;

namespace {

struct SuffixCase {
    const char *pszName;
    std::string suffix; // appended to "disc"
    bool bMember;
};

const SuffixCase kSuffixes[] = {
    {"lower case", ".iso:", true},
    {"upper case", ".ISO:", true},
    {"mixed case with a member name", ".IsO:x", true},
    {"member in a folder", ".iso:VIDEO_TS/VTS_01_1", true},
    {"four characters only", ".iso", false},
    {"fifth character not a colon", ".isox", false},
    {"colon later", ".isox:", false},
    {"a dot after the member part", ".iso:VTS_01_1.VOB", false},
    {"a dot in a later folder", ".iso:VIDEO.TS/VTS_01_1", false},
    {"longer than 32 units, member", ".iso:" + std::string(100, 'a'), true},
    {"longer than 32 units, not a member", ".isoy" + std::string(100, ':'), false},
    {"longer than 32 units, colon past the cut", ".iso" + std::string(40, 'b') + ":", false},
};

} // namespace

// Nothing exists under any of these names: a member is accepted, an
// ordinary file that is missing is not.
TEST(MemberPath, SuffixDecidesWhetherAPathNamesAMember)
{
    for (const SuffixCase &c : kSuffixes) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        const PathString path = ToLibraryPath(dir.Path()) + Utf16(std::string(1, char(fs::path::preferred_separator))) +
                                Utf16("disc" + c.suffix);
        FileProbe file;
        EXPECT_EQ(file.Open(path, "rb"), c.bMember ? 1 : 0);
        EXPECT_EQ(file.IsIsoMember(), c.bMember);
        EXPECT_FALSE(file.HasStream());
        if (c.bMember) {
            EXPECT_EQ(file.Open(path, "wb"), 1);
            EXPECT_FALSE(file.HasStream());
        }
        EXPECT_EQ(CountEntries(dir.Path()), 0u);
    }
}

// An ordinary file whose name ends in ".iso" is read as what it is.
TEST(MemberPath, FileEndingInIsoIsAnOrdinaryFile)
{
    TempDir dir;
    WriteBytes(dir / "disc.iso", Bytes(3000, 0x5A));
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "disc.iso", "rb"), 1);
    EXPECT_TRUE(file.HasStream());
    EXPECT_FALSE(file.IsIsoMember());
    EXPECT_EQ(file.GetSize(), 3000);
}

TEST(MemberPath, MemberAnswersWithoutTouchingAnyFile)
{
    TempDir dir;
    WriteBytes(dir / "disc.iso", Bytes(100, 0x11));
    FileProbe file;
    ASSERT_EQ(file.Open(dir / "disc.iso:VTS_01_1", "wb"), 1);
    EXPECT_TRUE(file.IsIsoMember());
    EXPECT_NE(file.GetPath(), nullptr);

    for (int nPass = 0; nPass < 2; ++nPass) {
        SCOPED_TRACE(nPass == 0 ? "open" : "after Close");
        uint8_t buf[16];
        std::fill(buf, buf + sizeof buf, uint8_t(0xEE));
        EXPECT_EQ(file.GetSize(), 1);
        EXPECT_EQ(file.Read(buf, sizeof buf), 0u);
        EXPECT_EQ(buf[0], 0xEE);
        EXPECT_EQ(file.Write(buf, sizeof buf), 0u);
        EXPECT_EQ(file.Seek(4096, 0), 0);
        EXPECT_EQ(file.Seek(-1, 1), 0);
        EXPECT_EQ(file.Tell(), 0);
        EXPECT_EQ(file.Flush(), 0);
        EXPECT_FALSE(file.HasStream());
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(file.GetPath(), nullptr);
    }
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
    EXPECT_EQ(ReadBytes(dir / "disc.iso"), Bytes(100, 0x11));

    // The next open sets the flag anew.
    ASSERT_EQ(file.Open(dir / "disc.iso", "rb"), 1);
    EXPECT_FALSE(file.IsIsoMember());
    EXPECT_EQ(file.GetSize(), 100);
}

// As a source, a member reads as nothing: no cell. As a target, it takes
// the whole copy and keeps none of it.
TEST(MemberPath, JobsWithAMemberSourceOrTarget)
{
    TempDir dir;
    const Bytes source = WriteCleanSource(dir / "in.vob", 6);

    const RunResult fromMember = RepairFile(dir / "disc.iso:VTS_01_1", dir / "out.vob");
    EXPECT_EQ(CodeName(fromMember.nRetCode), CodeName(REPAIR_E_NO_CELL));
    EXPECT_TRUE(fromMember.events.empty());
    EXPECT_FALSE(Exists(dir / "out.vob"));

    const RunResult toMember = RepairFile(dir / "in.vob", dir / "disc.iso:VTS_01_1");
    EXPECT_EQ(CodeName(toMember.nRetCode), CodeName(REPAIR_OK));
    ASSERT_FALSE(toMember.events.empty());
    EXPECT_EQ(toMember.events.back().nEvent, uint32_t(REPAIR_EVENT_DONE));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
    EXPECT_EQ(ReadBytes(dir / "in.vob"), source);
}

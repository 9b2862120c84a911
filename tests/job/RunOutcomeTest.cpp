// SPDX-License-Identifier: Zlib
// How a run that cannot copy ends, and what it leaves: the result code,
// no event, the source and an existing target exactly as they were.
#include <gtest/gtest.h>

#include <functional>

#include "EventLog.h"
#include "JobRun.h"
#include "SourceBytes.h"

using namespace pellicor::test;

namespace {

// What a target held before a run that must not touch it: not a multiple
// of a pack, so that no run could have written it.
Bytes PriorTarget()
{
    return Bytes{'o', 'l', 'd', ' ', 't', 'a', 'r', 'g', 'e', 't', '\n'};
}

// No two packs follow each other directly: valid packs apart by one byte
// and by a stretch of bytes that only begin like a pack.
Bytes SourceWithoutCell()
{
    const Bytes pack = CleanStream(1);
    Bytes lookalikes;
    for (int i = 0; i < 1000; ++i)
        lookalikes.insert(lookalikes.end(), {0x00, 0x00, 0x01, 0xBA});
    return Concat({pack, Bytes(1, 0xFF), pack, lookalikes, pack});
}

struct OutcomeCase {
    const char *pszName;
    // Prepares the folder; gives the source and target paths.
    std::function<void(const TempDir &, fs::path *, fs::path *)> setup;
    int32_t nRetCode;
};

const OutcomeCase kOutcomeCases[] = {
    {"source missing",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "missing.vob";
         *dst = d / "out.vob";
         WriteBytes(*dst, PriorTarget());
     },
     REPAIR_E_OPEN_SOURCE},
    {"source is a folder",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "folder";
         fs::create_directory(*src);
         *dst = d / "out.vob";
         WriteBytes(*dst, PriorTarget());
     },
     REPAIR_E_OPEN_SOURCE},
    {"no cell",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "in.vob";
         WriteBytes(*src, SourceWithoutCell());
         *dst = d / "out.vob";
         WriteBytes(*dst, PriorTarget());
     },
     REPAIR_E_NO_CELL},
    {"empty source",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "in.vob";
         WriteBytes(*src, Bytes());
         *dst = d / "out.vob";
         WriteBytes(*dst, PriorTarget());
     },
     REPAIR_E_NO_CELL},
    {"target is a folder",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "in.vob";
         WriteCleanSource(*src, 4);
         *dst = d / "folder";
         fs::create_directory(*dst);
     },
     REPAIR_E_OPEN_TARGET},
    {"target in a missing folder",
     [](const TempDir &d, fs::path *src, fs::path *dst) {
         *src = d / "in.vob";
         WriteCleanSource(*src, 4);
         *dst = d / "missing" / "out.vob";
     },
     REPAIR_E_OPEN_TARGET},
};

} // namespace

TEST(RunOutcome, RunsThatCannotCopyLeaveEverythingAsItWas)
{
    for (const OutcomeCase &c : kOutcomeCases) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        fs::path src, dst;
        c.setup(dir, &src, &dst);
        const bool bSrcFile = fs::is_regular_file(src);
        const Bytes source = bSrcFile ? ReadBytes(src) : Bytes();
        const bool bDstFile = fs::is_regular_file(dst);
        const bool bDstFolder = fs::is_directory(dst);

        const RunResult end = RepairFile(src, dst);
        EXPECT_EQ(CodeName(end.nRetCode), CodeName(c.nRetCode));
        EXPECT_TRUE(end.events.empty());
        if (bSrcFile) {
            EXPECT_EQ(ReadBytes(src), source);
        }
        if (bDstFile) {
            EXPECT_EQ(ReadBytes(dst), PriorTarget());
        } else if (bDstFolder) {
            EXPECT_TRUE(fs::is_empty(dst));
        } else {
            EXPECT_FALSE(Exists(dst.parent_path())) << "a missing folder was made";
        }
    }
}

// A stop right after the start lands in the first cell search, which has
// a long way to go through a large sparse file of zeros: the run ends as
// aborted, sends nothing and never opens the target.
TEST(RunOutcome, StopSeenByTheSearchLeavesTheTargetAlone)
{
    TempDir dir;
    WriteBytes(dir / "junk.vob", Bytes());
    fs::resize_file(dir / "junk.vob", uint64_t(512) << 20);
    WriteBytes(dir / "out.vob", PriorTarget());

    PELLICOR_HANDLE h = NewQuietJob(dir / "junk.vob", dir / "out.vob");
    ASSERT_NE(h, nullptr);
    EventLog log;
    SetCallback(h, &LogAs<1>, &log);
    StartRepair(h);
    StopRepair(h);
    EXPECT_EQ(CodeName(GetRetCode(h)), CodeName(REPAIR_E_ABORTED));
    Pellicor_Uninit(h);
    EXPECT_TRUE(log.Events().empty());
    EXPECT_EQ(ReadBytes(dir / "out.vob"), PriorTarget());
}

namespace {

struct SpellingCase {
    const char *pszName;
    std::function<fs::path(const TempDir &)> target; // a spelling of dir/in.vob
};

const SpellingCase kSpellings[] = {
    {"same path", [](const TempDir &d) { return d / "in.vob"; }},
    {"through ..", [](const TempDir &d) { return d.Path() / "sub" / ".." / "in.vob"; }},
    {"through .", [](const TempDir &d) { return d.Path() / "." / "in.vob"; }},
    {"relative ./in.vob", [](const TempDir &) { return fs::path(".") / "in.vob"; }},
    {"hard link",
     [](const TempDir &d) {
         fs::create_hard_link(d / "in.vob", d / "link.vob");
         return d / "link.vob";
     }},
};

} // namespace

// "wb" would empty whatever file the target names; a target that is the
// source under any spelling is refused before it is opened.
TEST(RunOutcome, TargetThatNamesTheSourceIsRefused)
{
    for (const SpellingCase &c : kSpellings) {
        SCOPED_TRACE(c.pszName);
        TempDir dir;
        const Bytes source = WriteCleanSource(dir / "in.vob", 8);
        fs::create_directory(dir / "sub");
        CurrentFolder cwd(dir.Path());
        const fs::path target = c.target(dir);

        const RunResult end = RepairFile(dir / "in.vob", target);
        EXPECT_EQ(CodeName(end.nRetCode), CodeName(REPAIR_E_OPEN_TARGET));
        EXPECT_TRUE(end.events.empty());
        EXPECT_EQ(ReadBytes(dir / "in.vob"), source);
    }
}

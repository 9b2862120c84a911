// SPDX-License-Identifier: Zlib
// The extension interface as our tools use it: a job fed through a tool's
// own source and target operations, the stage and OS error of a failure,
// the diagnostic sink, the run's end, and when settings are taken.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GatedJob.h"
#include "JobRun.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "TestFiles.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace pellicor::test;

namespace {

// A source in memory that fails every read reaching past llFailAt, and
// whose bytes in [llUnreadBegin, llUnreadEnd) were never read from the
// medium.
struct MemorySource {
    Bytes bytes;
    int64_t llFailAt = -1;
    int nFailWith = EIO;
    int64_t llUnreadBegin = 0, llUnreadEnd = 0;

    static int IsUnread(void *pThis, int64_t llOffset, uint32_t nLen)
    {
        const MemorySource *p = static_cast<MemorySource *>(pThis);
        return llOffset < p->llUnreadEnd && llOffset + nLen > p->llUnreadBegin ? 1 : 0;
    }

    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
    {
        const MemorySource *p = static_cast<MemorySource *>(pThis);
        *pnError = 0;
        int64_t llEnd = std::min<int64_t>(llOffset + nLen, int64_t(p->bytes.size()));
        if (p->llFailAt >= 0 && llEnd > p->llFailAt) {
            llEnd = std::max(llOffset, p->llFailAt);
            *pnError = p->nFailWith;
        }
        if (llEnd <= llOffset)
            return 0;
        std::copy(p->bytes.begin() + llOffset, p->bytes.begin() + llEnd, static_cast<uint8_t *>(pBuf));
        return uint32_t(llEnd - llOffset);
    }
    static int64_t Size(void *pThis) { return int64_t(static_cast<MemorySource *>(pThis)->bytes.size()); }

    PellicorExtSource Ops()
    {
        PellicorExtSource ops = {};
        ops.pContext = this;
        ops.pfnReadAt = &ReadAt;
        ops.pfnSize = &Size;
        if (llUnreadEnd > llUnreadBegin)
            ops.pfnIsUnread = &IsUnread;
        return ops;
    }
};

// A target in memory that refuses to open, to take more than llLimit bytes
// or to close, as told. Given pCopySource, it copies from that source what
// the engine asks it to, up to llCopyLimit bytes in all (then it refuses,
// or fails with nCopyError).
struct MemoryTarget {
    Bytes bytes;
    int nOpenError = 0;
    int64_t llLimit = -1;
    int nCloseError = 0;
    int nOpens = 0;
    int nCloses = 0;
    const MemorySource *pCopySource = nullptr;
    int64_t llCopyLimit = INT64_MAX;
    int nCopyError = 0;
    int64_t llCopied = 0;

    static uint32_t CopyFrom(void *pThis, int64_t llOffset, uint32_t nLen, int *pnError)
    {
        MemoryTarget *p = static_cast<MemoryTarget *>(pThis);
        const uint32_t n = uint32_t(std::min<int64_t>(nLen, p->llCopyLimit - p->llCopied));
        *pnError = n < nLen ? p->nCopyError : 0;
        const Bytes &src = p->pCopySource->bytes;
        p->bytes.insert(p->bytes.end(), src.begin() + llOffset, src.begin() + llOffset + n);
        p->llCopied += n;
        return n;
    }

    static int Open(void *pThis)
    {
        MemoryTarget *p = static_cast<MemoryTarget *>(pThis);
        ++p->nOpens;
        return p->nOpenError;
    }
    static uint32_t Write(void *pThis, const void *pBuf, uint32_t nLen, int *pnError)
    {
        MemoryTarget *p = static_cast<MemoryTarget *>(pThis);
        uint32_t n = nLen;
        *pnError = 0;
        if (p->llLimit >= 0 && int64_t(p->bytes.size()) + n > p->llLimit) {
            n = uint32_t(p->llLimit - int64_t(p->bytes.size()));
            *pnError = ENOSPC;
        }
        const uint8_t *pIn = static_cast<const uint8_t *>(pBuf);
        p->bytes.insert(p->bytes.end(), pIn, pIn + n);
        return n;
    }
    static int Close(void *pThis)
    {
        MemoryTarget *p = static_cast<MemoryTarget *>(pThis);
        ++p->nCloses;
        return p->nCloseError;
    }

    PellicorExtTarget Ops()
    {
        PellicorExtTarget ops = {};
        ops.pContext = this;
        ops.pfnOpen = &Open;
        ops.pfnWrite = &Write;
        ops.pfnClose = &Close;
        if (pCopySource)
            ops.pfnCopyFrom = &CopyFrom;
        return ops;
    }
};

// A damaged source: junk in front, a torn pack, a clock that jumps back.
Bytes DamagedSource()
{
    return Concat({Bytes(5000, 0x00), CleanStream(40), Bytes(777, 0xA5), CleanStream(30, 900000), Bytes(100, 0x11)});
}

struct Outcome {
    int32_t nRetCode;
    PellicorExtError error;
    PellicorExtStats stats;
};

Outcome RunOps(MemorySource &source, MemoryTarget *pTarget)
{
    PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    PellicorExtSettings settings = QuietSettings();
    const PellicorExtSource src = source.Ops();
    settings.pSource = &src;
    PellicorExtTarget dst = {};
    if (pTarget) {
        dst = pTarget->Ops();
        settings.pTarget = &dst;
    } else {
        settings.bDryRun = 1;
    }
    EXPECT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
    Outcome out;
    out.nRetCode = RunToEnd(h);
    out.error = PellicorExt_GetLastError(h);
    out.stats = PellicorExt_GetStats(h);
    Pellicor_Uninit(h);
    return out;
}

TEST(ExtensionApi, ToolOperationsGiveTheSameTargetAsThePaths)
{
    TempDir dir;
    MemorySource source;
    source.bytes = DamagedSource();
    WriteBytes(dir / "in.vob", source.bytes);
    const RunResult byPath = RepairFile(dir / "in.vob", dir / "out.vob");
    ASSERT_EQ(byPath.nRetCode, REPAIR_OK);

    MemoryTarget target;
    const Outcome out = RunOps(source, &target);
    EXPECT_EQ(out.nRetCode, REPAIR_OK);
    EXPECT_EQ(target.bytes, ReadBytes(dir / "out.vob"));
    EXPECT_EQ((std::vector<int>{target.nOpens, target.nCloses}), (std::vector<int>{1, 1}));
    EXPECT_EQ(out.stats.llSourceSize, int64_t(source.bytes.size()));
    EXPECT_EQ(out.stats.llFirstCellPos, 5000);
    EXPECT_EQ(out.stats.llPacksWritten, 70);
    EXPECT_EQ(out.stats.llBytesSkipped, 777);
    EXPECT_EQ(out.stats.llDiscontinuities, 1);
    EXPECT_EQ(out.error.nStage, PELLICOR_EXT_STAGE_NONE);
}

// Packs before the first re-stamp go through the target's copy from the
// source, the rest from the engine's buffer; a refusal falls back to the
// buffer, or to the source read again, for good; a failure is a failed
// write. The bytes never differ.
TEST(ExtensionApi, UnchangedPacksAreCopiedFromTheSourceByTheTarget)
{
    // Damage between two stretches on one clock, then a jump: 70 packs
    // copied, 30 written.
    const Bytes oneClock = Concat({Bytes(5000, 0x00), CleanStream(40), Bytes(777, 0xA5), CleanStream(30, 40 * 146),
                                   Bytes(900, 0x11), CleanStream(30, 900000)});
    const int64_t llBeforeJump = 70 * 2048;
    struct Case {
        const char *pszName;
        int64_t llCopyLimit;
        int nCopyError;
        int32_t nRetCode;
        int64_t llCopied;
    };
    const Case kCases[] = {
        {"copies", INT64_MAX, 0, REPAIR_OK, llBeforeJump},
        {"refuses in the first stretch", 4096, 0, REPAIR_OK, 4096},
        {"refuses at once", 0, 0, REPAIR_OK, 0},
        {"refuses in a later stretch", 41 * 2048, 0, REPAIR_OK, 41 * 2048},
        {"fails", 4096, EIO, REPAIR_E_WRITE_TARGET, 4096},
    };
    TempDir dir;
    MemorySource source;
    source.bytes = oneClock;
    WriteBytes(dir / "in.vob", source.bytes);
    const RunResult byPath = RepairFile(dir / "in.vob", dir / "out.vob");
    ASSERT_EQ(byPath.nRetCode, REPAIR_OK);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        MemoryTarget target;
        target.pCopySource = &source;
        target.llCopyLimit = c.llCopyLimit;
        target.nCopyError = c.nCopyError;
        const Outcome out = RunOps(source, &target);
        EXPECT_EQ(out.nRetCode, c.nRetCode);
        EXPECT_EQ(target.llCopied, c.llCopied);
        if (c.nRetCode == REPAIR_OK) {
            EXPECT_EQ(target.bytes, ReadBytes(dir / "out.vob"));
            EXPECT_EQ(out.stats.llPacksWritten, 100);
        } else {
            EXPECT_EQ(out.error.nStage, PELLICOR_EXT_STAGE_WRITE_TARGET);
            EXPECT_EQ(out.error.nError, EIO);
            EXPECT_EQ(target.bytes.size(), size_t(4096));
            EXPECT_EQ(out.stats.llPacksWritten, 2);
        }
    }
}

TEST(ExtensionApi, FailuresTellTheirStageAndTheOsError)
{
    struct Case {
        const char *pszName;
        int64_t llFailReadAt;
        int nOpenError, nWriteLimit, nCloseError;
        int32_t nRetCode, nStage, nError;
    };
    const Case kCases[] = {
        {"read fails in the search", 3000, 0, -1, 0, REPAIR_E_READ_SOURCE, PELLICOR_EXT_STAGE_READ_SOURCE, EIO},
        {"read fails in the copy", 300000, 0, -1, 0, REPAIR_E_READ_SOURCE, PELLICOR_EXT_STAGE_READ_SOURCE, EIO},
        {"target refuses to open", -1, EACCES, -1, 0, REPAIR_E_OPEN_TARGET, PELLICOR_EXT_STAGE_OPEN_TARGET, EACCES},
        {"target fills up", -1, 0, 10 * 2048 + 100, 0, REPAIR_E_WRITE_TARGET, PELLICOR_EXT_STAGE_WRITE_TARGET, ENOSPC},
        {"target loses its end at close", -1, 0, -1, EIO, REPAIR_E_WRITE_TARGET, PELLICOR_EXT_STAGE_CLOSE_TARGET, EIO},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        MemorySource source;
        source.bytes = Concat({Bytes(5000, 0x00), CleanStream(200)});
        source.llFailAt = c.llFailReadAt;
        MemoryTarget target;
        target.nOpenError = c.nOpenError;
        target.llLimit = c.nWriteLimit;
        target.nCloseError = c.nCloseError;
        const Outcome out = RunOps(source, &target);
        EXPECT_EQ(CodeName(out.nRetCode), CodeName(c.nRetCode));
        EXPECT_EQ(out.error.nStage, c.nStage);
        EXPECT_EQ(out.error.nError, c.nError);
        // Whatever the target took, it took whole packs in order.
        EXPECT_EQ(target.bytes.size() % 2048, c.nStage == PELLICOR_EXT_STAGE_WRITE_TARGET ? 100u : 0u);
        EXPECT_EQ(target.nCloses, c.nOpenError == 0 && c.llFailReadAt != 3000 ? 1 : 0);
    }
}

TEST(ExtensionApi, PacksInBytesNeverReadAreNotTaken)
{
    // Stale packs where the medium was never read: at the start, where the
    // search would otherwise find its cell, and in the middle.
    const Bytes clean = CleanStream(100);
    const struct {
        const char *pszName;
        int64_t llBegin, llEnd, llFirstCell;
        int nFirstKept, nLastKept; // packs of clean.bytes outside the hole
    } kCases[] = {
        {"at the start", 0, 3 * 2048 + 1, 4 * 2048, 4, 99},
        {"in the middle", 50 * 2048 + 7, 52 * 2048, 0, 0, 99},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        MemorySource source;
        source.bytes = clean;
        source.llUnreadBegin = c.llBegin;
        source.llUnreadEnd = c.llEnd;
        MemoryTarget target;
        const Outcome out = RunOps(source, &target);
        EXPECT_EQ(out.nRetCode, REPAIR_OK);
        EXPECT_EQ(out.stats.llFirstCellPos, c.llFirstCell);
        Bytes expected;
        for (int i = c.nFirstKept; i <= c.nLastKept; ++i) {
            const int64_t llPack = int64_t(i) * 2048;
            if (llPack < c.llEnd && llPack + 2048 > c.llBegin)
                continue;
            expected.insert(expected.end(), clean.begin() + llPack, clean.begin() + llPack + 2048);
        }
        EXPECT_EQ(target.bytes.size(), expected.size());
        EXPECT_TRUE(target.bytes == expected);
    }
}

// Packs back to back are no damage, however the loads fall: the observer
// hears of a stretch only when there are bytes in it.
TEST(ExtensionApi, ObserverHearsOfDamageOnlyWithBytesInIt)
{
    struct Heard {
        std::vector<std::pair<int64_t, int64_t>> damage;
    };
    const Bytes clean = CleanStream(250);
    const struct {
        const char *pszName;
        Bytes source;
        std::vector<std::pair<int64_t, int64_t>> damage;
    } kCases[] = {
        {"clean", clean, {}},
        {"one byte between packs 99 and 100",
         Concat({Bytes(clean.begin(), clean.begin() + 100 * 2048), Bytes(1, 0xAA),
                 Bytes(clean.begin() + 100 * 2048, clean.end())}),
         {{100 * 2048, 1}}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        MemorySource source;
        source.bytes = c.source;
        Heard heard;
        PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
        PellicorExtSettings settings = QuietSettings();
        const PellicorExtSource src = source.Ops();
        settings.pSource = &src;
        settings.bDryRun = 1;
        PellicorExtObserver observer = {};
        observer.pContext = &heard;
        observer.pfnDamage = [](void *p, int64_t llOffset, int64_t llLength) {
            static_cast<Heard *>(p)->damage.push_back({llOffset, llLength});
        };
        settings.pObserver = &observer;
        PellicorExt_Configure(h, &settings);
        EXPECT_EQ(RunToEnd(h), REPAIR_OK);
        Pellicor_Uninit(h);
        EXPECT_EQ(heard.damage, c.damage);
    }
}

// The clock marks follow every damage record and jump, in their order,
// say where they lie on the clock written, and change no byte of it.
TEST(ExtensionApi, ClockMarksPlaceWhatTheCopyMeetsAndChangeNothing)
{
    struct Heard {
        std::vector<int32_t> told; // PELLICOR_EXT_MARK_* as the records came
        std::vector<PellicorExtClockMark> marks;
    };
    for (int bSalvage = 0; bSalvage < 2; ++bSalvage) {
        SCOPED_TRACE(bSalvage ? "salvage" : "plain copy");
        MemorySource source;
        source.bytes = DamagedSource();
        MemoryTarget plain;
        MemoryTarget marked;
        Heard heard;
        for (MemoryTarget *pTarget : {&plain, &marked}) {
            PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
            PellicorExtSettings settings = QuietSettings();
            settings.bSalvage = bSalvage;
            const PellicorExtSource src = source.Ops();
            settings.pSource = &src;
            const PellicorExtTarget dst = pTarget->Ops();
            settings.pTarget = &dst;
            PellicorExtObserver observer = {};
            if (pTarget == &marked) {
                observer.pContext = &heard;
                observer.pfnDamage = [](void *p, int64_t, int64_t) {
                    static_cast<Heard *>(p)->told.push_back(PELLICOR_EXT_MARK_DAMAGE);
                };
                observer.pfnDiscontinuity = [](void *p, int64_t, int64_t, int64_t) {
                    static_cast<Heard *>(p)->told.push_back(PELLICOR_EXT_MARK_JUMP);
                };
                observer.pfnClockMark = [](void *p, const PellicorExtClockMark *pMark) {
                    static_cast<Heard *>(p)->marks.push_back(*pMark);
                };
                settings.pObserver = &observer;
            }
            PellicorExt_Configure(h, &settings);
            EXPECT_EQ(RunToEnd(h), REPAIR_OK);
            Pellicor_Uninit(h);
        }
        EXPECT_EQ(marked.bytes, plain.bytes);

        ASSERT_FALSE(heard.marks.empty());
        std::vector<int32_t> marks;
        for (const PellicorExtClockMark &m : heard.marks)
            marks.push_back(m.nWhat);
        heard.told.push_back(PELLICOR_EXT_MARK_END);
        EXPECT_EQ(marks, heard.told);
        // Every pack of the stream has a PTS 45000 ticks after its SCR; the
        // second clip starts at 900000, and the copy re-stamps it to follow
        // the first, whose last pack is the 40th.
        for (const PellicorExtClockMark &m : heard.marks) {
            SCOPED_TRACE(m.llOffset);
            EXPECT_EQ(m.llPtsFirst, 45000);
            if (m.nWhat == PELLICOR_EXT_MARK_END) {
                EXPECT_EQ(m.llOffset, 5000 + 70 * 2048 + 777);
                EXPECT_EQ(m.llPtsLast, m.llScrBefore + 45000);
                EXPECT_EQ(m.llScrAfter, -1);
                EXPECT_EQ(m.llPtsAfter, -1);
                continue;
            }
            EXPECT_EQ(m.llSourceScrBefore, 39 * 146);
            EXPECT_EQ(m.llSourceScrAfter, 900000);
            EXPECT_EQ(m.llScrBefore, 39 * 146);
            EXPECT_EQ(m.llPackTicks, 146);
            EXPECT_GT(m.llScrAfter, m.llScrBefore);
            EXPECT_LE(m.llScrAfter, m.llScrBefore + 147);
            EXPECT_EQ(m.llPtsLast, 39 * 146 + 45000);
            EXPECT_EQ(m.llPtsAfter, m.llScrAfter + 45000);
        }
    }
}

TEST(ExtensionApi, DryRunOfOperationsCountsWithoutATarget)
{
    MemorySource source;
    source.bytes = DamagedSource();
    const Outcome out = RunOps(source, nullptr);
    EXPECT_EQ(out.nRetCode, REPAIR_OK);
    EXPECT_EQ(out.stats.llPacksWritten, 70);
}

TEST(ExtensionApi, EveryDiagnosticLineReachesTheSink)
{
    TempDir dir;
    WriteBytes(dir / "in.vob", DamagedSource());
    const RunResult byStream = RepairFile(dir / "in.vob", dir / "a.vob");

    std::string lines;
    const PathString src = ToLibraryPath(dir / "in.vob"), dst = ToLibraryPath(dir / "b.vob");
    PELLICOR_HANDLE h = Pellicor_Init(src.c_str(), dst.c_str());
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = [](void *p, const char *pszLine) { *static_cast<std::string *>(p) += pszLine; };
    settings.pDiagnosticContext = &lines;
    PellicorExt_Configure(h, &settings);
    EXPECT_EQ(RunToEnd(h), REPAIR_OK);
    Pellicor_Uninit(h);
    EXPECT_EQ(lines, byStream.diagnostics);
    EXPECT_NE(lines.find("new cell pos = "), std::string::npos);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// With no address space left for a thread's stack, StartRepair cannot start
// the worker: the line that says so goes where the job's lines go, not to
// standard output. (The sanitizers reserve address space of their own.)
// In a child process of its own: 0 when the line came through the sink.
[[noreturn]] void StartWithoutAddressSpace()
{
    std::string lines;
    PELLICOR_HANDLE h = Pellicor_Init(Utf16("a.vob").c_str(), Utf16("b.vob").c_str());
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = [](void *p, const char *pszLine) { *static_cast<std::string *>(p) += pszLine; };
    settings.pDiagnosticContext = &lines;
    PellicorExt_Configure(h, &settings);
    long nPages = 0;
    std::ifstream("/proc/self/statm") >> nPages;
    const rlim_t nLimit = rlim_t(nPages) * rlim_t(sysconf(_SC_PAGESIZE)) + (1 << 20);
    const struct rlimit rl = {nLimit, nLimit};
    setrlimit(RLIMIT_AS, &rl);
    StartRepair(h);
    const bool bTold = lines == "BaseThread::Start() Failed.\r\n";
    std::fflush(stdout);
    std::_Exit(bTold && PellicorExt_HasRunEnded(h) ? 0 : 1);
}

TEST(ExtensionApi, ThreadStartFailureIsToldThroughTheSink)
{
    // A fresh process: threads of earlier tests leave stacks that a new
    // thread would take without asking for address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
}
#endif

// A run works on the settings as they were when it started: the caller's
// structs may change at once, and new settings wait for the run's end.
TEST(ExtensionApi, SettingsAreCopiedAndRefusedWhileARunIsLive)
{
    MemorySource source;
    source.bytes = CleanStream(50);
    GatedJob job{PathString(), PathString()};
    PELLICOR_HANDLE h = job.Handle();
    PellicorExtSettings settings = QuietSettings();
    PellicorExtSource src = source.Ops();
    settings.pSource = &src;
    settings.bDryRun = 1;
    ASSERT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
    src = PellicorExtSource();
    settings = PellicorExtSettings();

    job.HoldPrepare(true);
    StartRepair(h);
    WaitFor([&] { return job.PrepareEntered() == 1; });
    const PellicorExtSettings paths = QuietSettings();
    EXPECT_EQ(PellicorExt_Configure(h, &paths), PELLICOR_EXT_E_RUN_LIVE);
    job.HoldPrepare(false);
    EXPECT_EQ(CodeName(FinishRun(h)), CodeName(REPAIR_OK));
    EXPECT_EQ(PellicorExt_GetStats(h).llPacksWritten, 50);

    EXPECT_EQ(PellicorExt_Configure(h, &paths), PELLICOR_EXT_OK);
    EXPECT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_E_OPEN_SOURCE)) << "the paths' settings hold for the next run";
    EXPECT_EQ(PellicorExt_Configure(h, nullptr), PELLICOR_EXT_E_NULL_SETTINGS);
    EXPECT_EQ(PellicorExt_Configure(nullptr, &paths), PELLICOR_EXT_E_NULL_HANDLE);
}

TEST(ExtensionApi, RunEndIsToldWithoutWaiting)
{
    EXPECT_EQ(PellicorExt_HasRunEnded(nullptr), 1);
    MemorySource source;
    source.bytes = CleanStream(50);
    PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
    EXPECT_EQ(PellicorExt_HasRunEnded(h), 1) << "never started";
    PellicorExtSettings settings = QuietSettings();
    const PellicorExtSource src = source.Ops();
    settings.pSource = &src;
    settings.bDryRun = 1;
    PellicorExt_Configure(h, &settings);
    StartRepair(h);
    WaitFor([h] { return PellicorExt_HasRunEnded(h) == 1; });
    EXPECT_EQ(GetRetCode(h), REPAIR_OK);
    Pellicor_Uninit(h);
}

// The end notice reaches runs that fail before the copy, which send no
// REPAIR_EVENT_DONE, as well as those that copy: once each.
TEST(ExtensionApi, EveryRunTellsItsEndOnce)
{
    struct Case {
        const char *pszWhat;
        std::vector<uint8_t> bytes;
        int32_t nCode;
    };
    const Case cases[] = {{"clean", CleanStream(50), REPAIR_OK},
                          {"no cell", std::vector<uint8_t>(200 * 2048, 0x5a), REPAIR_E_NO_CELL},
                          {"empty", std::vector<uint8_t>(), REPAIR_E_NO_CELL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszWhat);
        MemorySource source;
        source.bytes = c.bytes;
        std::atomic<int> nEnded(0);
        PellicorExtObserver observer = {};
        observer.pContext = &nEnded;
        observer.pfnRunEnded = [](void *p) { ++*static_cast<std::atomic<int> *>(p); };
        PELLICOR_HANDLE h = Pellicor_Init(nullptr, nullptr);
        PellicorExtSettings settings = QuietSettings();
        const PellicorExtSource src = source.Ops();
        settings.pSource = &src;
        settings.bDryRun = 1;
        settings.pObserver = &observer;
        PellicorExt_Configure(h, &settings);
        StartRepair(h);
        WaitFor([&nEnded] { return nEnded.load() > 0; });
        WaitFor([h] { return PellicorExt_HasRunEnded(h) == 1; });
        EXPECT_EQ(CodeName(GetRetCode(h)), CodeName(c.nCode));
        EXPECT_EQ(nEnded.load(), 1);
        Pellicor_Uninit(h);
    }
}

} // namespace

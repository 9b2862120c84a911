// SPDX-License-Identifier: Zlib
// Whole salvage runs of the library on files, through its entry points and
// the extension interface, on real streams (ffmpeg's DVD muxer) damaged the
// ways salvage answers: every target is whole well-formed packs that a plain
// repair leaves as they are, every source byte is accounted for, every
// action is told and counted, and where salvage can restore the source it
// does, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "JobRun.h"
#include "PackBuilder.h"
#include "PellicorExt.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "TestFiles.h"
#include "TestSeed.h"
#include "repair/PackLayout.h"
#include "repair/PesStamps.h"
#include "repair/Restamp.h"
#include "repair/salvage/PacketHead.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

struct Outcome {
    int32_t nCode = 0;
    Bytes target;
    PellicorExtStats stats = {};
    PellicorExtSalvageStats salvage = {};
    std::vector<std::pair<int64_t, int32_t>> vActions;
    int64_t llDamageTold = 0;
};

void OnSalvage(void *pContext, int64_t llOffset, int32_t nKind)
{
    static_cast<Outcome *>(pContext)->vActions.push_back({llOffset, nKind});
}

void OnDamage(void *pContext, int64_t, int64_t llLength)
{
    static_cast<Outcome *>(pContext)->llDamageTold += llLength;
}

// One run of a job over src; bSalvageFirst: salvage was set on and then to
// bSalvage, on the same job.
Outcome RunJob(const Bytes &src, bool bSalvage, bool bDryRun = false, bool bSalvageFirst = false)
{
    TempDir dir;
    WriteBytes(dir / "in.vob", src);
    const PathString in = ToLibraryPath(dir / "in.vob"), out = ToLibraryPath(dir / "out.vob");
    Outcome o;
    PELLICOR_HANDLE h = Pellicor_Init(in.c_str(), out.c_str());
    PellicorExtSettings settings = QuietSettings();
    if (bSalvageFirst) {
        settings.bSalvage = 1;
        PellicorExt_Configure(h, &settings);
    }
    settings.bSalvage = bSalvage ? 1 : 0;
    settings.bDryRun = bDryRun ? 1 : 0;
    PellicorExtObserver observer = {};
    observer.pContext = &o;
    observer.pfnDamage = &OnDamage;
    observer.pfnSalvage = &OnSalvage;
    settings.pObserver = &observer;
    PellicorExt_Configure(h, &settings);
    StartRepair(h);
    WaitUntilRunEnds(h);
    StopRepair(h);
    o.nCode = GetRetCode(h);
    o.stats = PellicorExt_GetStats(h);
    o.salvage = PellicorExt_GetSalvageStats(h);
    Pellicor_Uninit(h);
    if (!bDryRun && fs::exists(dir / "out.vob"))
        o.target = ReadBytes(dir / "out.vob");
    return o;
}

int64_t Count(const Outcome &o, int32_t nKind)
{
    int64_t n = 0;
    for (const auto &a : o.vActions)
        n += a.second == nKind;
    return n;
}

// What must hold of every salvage run that found a first pack.
void CheckSalvage(const Outcome &o, const Bytes &src)
{
    ASSERT_EQ(o.nCode, REPAIR_OK);
    ASSERT_EQ(o.target.size() % 2048, 0u);
    ASSERT_EQ(o.stats.llPacksWritten * 2048, int64_t(o.target.size()));
    for (size_t at = 0; at < o.target.size(); at += 2048)
        ASSERT_TRUE(IsValidPack(&o.target[at])) << "target pack " << at / 2048;
    const Outcome again = RunJob(o.target, false);
    EXPECT_TRUE(again.target == o.target) << "a plain repair of the target changes it";
    EXPECT_EQ(again.stats.llDiscontinuities, 0);

    const int64_t llCarried = o.stats.llPacksWritten * 2048 - o.salvage.llPaddingBytes;
    EXPECT_EQ(o.stats.llFirstCellPos + o.stats.llBytesSkipped + llCarried, o.stats.llCopyEnd);
    EXPECT_LE(o.stats.llCopyEnd, int64_t(src.size()));
    EXPECT_EQ(o.llDamageTold, o.stats.llBytesSkipped);
    for (int32_t k = PELLICOR_EXT_SALVAGE_REBUILT; k < PELLICOR_EXT_SALVAGE_KINDS; ++k)
        EXPECT_EQ(Count(o, k), o.salvage.allCounts[k]) << "kind " << k;
    for (size_t i = 1; i < o.vActions.size(); ++i)
        EXPECT_LE(o.vActions[i - 1].first, o.vActions[i].first) << "actions in source order";
}

// Pack indices of the stream whose pack passes test, from the tenth on.
std::vector<size_t> Packs(const Bytes &s, const std::function<bool(const uint8_t *)> &test, size_t nMax)
{
    std::vector<size_t> v;
    for (size_t i = 10; (i + 1) * 2048 <= s.size() && v.size() < nMax; ++i)
        if (test(&s[i * 2048]))
            v.push_back(i);
    return v;
}

bool IsNavPack(const uint8_t *p)
{
    return p[14 + 3] == 0xBB;
}

// A video pack whose packet carries a PTS.
bool HasVideoPts(const uint8_t *p)
{
    return p[14 + 3] == 0xE0 && (p[14 + 7] >> 6) >= 2;
}

// How much of the clean stream the target gives back.
enum class Restores {
    Exactly,   // byte for byte
    BarClocks, // but for SCR, PTS and DTS bits
    Partly,
};

struct RunCase {
    const char *pszName;
    std::function<Bytes(const Bytes &clean, const Bytes &other)> damage;
    int32_t nKind;   // the action expected
    int64_t llCount; // that many times (at least, when bAtLeast)
    bool bAtLeast;
    Restores restores;
    int nMorePacks;     // packs kept beyond the plain repair's
    int32_t nAlso = -1; // a second action expected once, if any
};

Bytes FlipEach(Bytes s, const std::vector<size_t> &vPacks, size_t nByte, uint8_t nMask)
{
    for (size_t i : vPacks)
        s[i * 2048 + nByte] ^= nMask;
    return s;
}

const RunCase kCases[] = {
    {"a start code bit in three packs",
     [](const Bytes &c, const Bytes &) {
         return FlipEach(c, {100, 300, 500}, 2, 0x01);
     },
     PELLICOR_EXT_SALVAGE_REBUILT, 3, false, Restores::Exactly, 3},
    {"the length of the first packet in two packs",
     [](const Bytes &c, const Bytes &) {
         return FlipEach(c, {101, 301}, 14 + 4, 0xF0);
     },
     PELLICOR_EXT_SALVAGE_REBUILT, 2, false, Restores::Exactly, 2},
    {"a video packet's stream id in two packs that still pass the rule",
     [](const Bytes &c, const Bytes &) { return FlipEach(c, Packs(c, HasVideoPts, 2), 14 + 3, 0x10); },
     PELLICOR_EXT_SALVAGE_REBUILT, 2, false, Restores::Exactly, 0},
    {"video's id turned into another video stream's in two packs",
     [](const Bytes &c, const Bytes &) { return FlipEach(c, Packs(c, HasVideoPts, 2), 14 + 3, 0x01); },
     PELLICOR_EXT_SALVAGE_REBUILT, 2, false, Restores::Exactly, 0},
    {"a PES header's length in two packs that still pass the rule",
     [](const Bytes &c, const Bytes &) { return FlipEach(c, Packs(c, HasVideoPts, 2), 14 + 8, 0x10); },
     PELLICOR_EXT_SALVAGE_REBUILT, 2, false, Restores::Exactly, 0},
    {"a high SCR bit in two packs",
     [](const Bytes &c, const Bytes &) {
         return FlipEach(c, {150, 350}, 5, 0x10);
     },
     PELLICOR_EXT_SALVAGE_SCR_CORRECTED, 2, false, Restores::BarClocks, 0},
    {"bytes inserted into the navigation packet of two navigation packs",
     [](const Bytes &c, const Bytes &) {
         Bytes s = c;
         const std::vector<size_t> v = Packs(c, IsNavPack, 2);
         for (size_t k = v.size(); k-- > 0;) {
             const Bytes junk = Junk(200 + 50 * k, k);
             s.insert(s.begin() + long(v[k] * 2048 + 500), junk.begin(), junk.end());
         }
         return s;
     },
     PELLICOR_EXT_SALVAGE_RUN_REMOVED, 2, false, Restores::Exactly, 2},
    {"bytes deleted from the last packet of a navigation pack",
     [](const Bytes &c, const Bytes &) {
         Bytes s = c;
         const size_t at = Packs(c, IsNavPack, 1)[0] * 2048 + 1500;
         s.erase(s.begin() + long(at), s.begin() + long(at + 100));
         return s;
     },
     PELLICOR_EXT_SALVAGE_SHORTENED, 1, false, Restores::Partly, 1},
    {"the last pack cut off in its padding",
     [](const Bytes &c, const Bytes &) { return Bytes(c.begin(), c.end() - 500); }, PELLICOR_EXT_SALVAGE_PADDED, 1,
     false, Restores::Exactly, 1},
    {"PTS bits two seconds and more off",
     [](const Bytes &c, const Bytes &) { return FlipEach(c, Packs(c, HasVideoPts, 4), 14 + 9 + 1, 0x80); },
     PELLICOR_EXT_SALVAGE_STAMP_DROPPED, 4, true, Restores::Partly, 0},
    {"a join after a pack whose mux rate is broken",
     [](const Bytes &c, const Bytes &o) {
         Bytes s = Concat({c, o});
         s[c.size() - 2048 + 10] = 0;
         s[c.size() - 2048 + 11] = 0;
         s[c.size() - 2048 + 12] = 0x07;
         return s;
     },
     PELLICOR_EXT_SALVAGE_RATE_RESTORED, 1, false, Restores::Partly, 0, PELLICOR_EXT_SALVAGE_JOIN_ALIGNED},
};

void CheckDamagedRuns(const char *pszStream, const char *pszOther)
{
    const Bytes clean = ReadBytes(StreamPath(pszStream)), other = ReadBytes(StreamPath(pszOther));
    for (const RunCase &c : kCases) {
        SCOPED_TRACE(std::string(pszStream) + ": " + c.pszName);
        const Bytes src = c.damage(clean, other);
        const Outcome o = RunJob(src, true), plain = RunJob(src, false);
        CheckSalvage(o, src);
        if (c.bAtLeast) {
            EXPECT_GE(Count(o, c.nKind), c.llCount);
        } else {
            EXPECT_EQ(Count(o, c.nKind), c.llCount);
        }
        const int64_t llAlso = c.nAlso >= 0 ? 1 : 0;
        if (c.nAlso >= 0) {
            EXPECT_EQ(Count(o, c.nAlso), llAlso);
        }
        EXPECT_EQ(int64_t(o.vActions.size()), Count(o, c.nKind) + llAlso) << "nothing else done";
        if (c.restores == Restores::Exactly) {
            EXPECT_TRUE(o.target == clean) << "the clean stream back";
        } else if (c.restores == Restores::BarClocks) {
            ASSERT_EQ(o.target.size(), clean.size());
            for (size_t at = 0; at < clean.size(); at += 2048)
                EXPECT_EQ(WithoutClockBits(&o.target[at]), WithoutClockBits(&clean[at])) << "pack " << at / 2048;
        }
        EXPECT_EQ(o.stats.llPacksWritten, plain.stats.llPacksWritten + c.nMorePacks);
        // What the scan tells is what the repair does.
        const Outcome scan = RunJob(src, true, true);
        EXPECT_EQ(scan.vActions, o.vActions);
        EXPECT_EQ(scan.stats.llPacksWritten, o.stats.llPacksWritten);
        EXPECT_EQ(scan.salvage.llPaddingBytes, o.salvage.llPaddingBytes);
    }
}

TEST(SalvageRun, PassesCleanRealStreamsThroughUnchanged)
{
    for (const char *pszName : {"ntsc.vob", "pal.vob"}) {
        PELLICOR_REQUIRE_STREAM(path, pszName);
        const Bytes clean = ReadBytes(path);
        const Outcome o = RunJob(clean, true);
        CheckSalvage(o, clean);
        EXPECT_TRUE(o.target == clean) << pszName;
        EXPECT_TRUE(o.vActions.empty());
        EXPECT_EQ(o.salvage.llPaddingBytes, 0);
    }
}

TEST(SalvageRun, SalvagesDamagedNtsc)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    CheckDamagedRuns("ntsc.vob", "pal.vob");
}

TEST(SalvageRun, SalvagesDamagedPal)
{
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    CheckDamagedRuns("pal.vob", "ntsc.vob");
}

// Ten bytes inserted into one pack of a real stream, into each kind of pack
// and each part of it, at places drawn from the run's seed: salvage keeps
// the pack, every other pack as it was.
TEST(SalvageRun, KeepsEveryKindOfPackThatTenInsertedBytesBroke)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    const size_t nPacks = clean.size() / PACK_SIZE;
    // A pack's kind by the packet that fills most of it: 0xBB (a NAV pack
    // begins with its system header), else the stream id.
    auto kindOf = [&](size_t i) {
        const uint8_t *p = clean.data() + i * PACK_SIZE;
        uint32_t nPos = PACK_HEADER_SIZE + (p[13] & 7);
        return p[nPos + 3] == 0xBB   ? 0xBB
               : p[nPos + 3] == 0xBE ? p[nPos + 6 + PacketLength(p + nPos) + 3]
                                     : p[nPos + 3];
    };
    std::mt19937_64 rng(TestSeed());
    enum Place { HEADER, HEAD, PAYLOAD };
    const char *const kPlaces[] = {"the pack header", "a packet head", "a payload"};
    for (const int nKind : {0xE0, 0xBD, 0xBB}) {
        std::vector<size_t> vOfKind;
        for (size_t i = 1; i + 1 < nPacks; ++i)
            if (kindOf(i) == nKind)
                vOfKind.push_back(i);
        ASSERT_FALSE(vOfKind.empty()) << std::hex << nKind;
        for (const Place place : {HEADER, HEAD, PAYLOAD}) {
            for (int nRound = 0; nRound < 3; ++nRound) {
                const size_t i = vOfKind[rng() % vOfKind.size()];
                const uint8_t *p = clean.data() + i * PACK_SIZE;
                // The packets of the pack, one of them drawn.
                std::vector<uint32_t> vHeads;
                for (uint32_t nPos = PACK_HEADER_SIZE + (p[13] & 7); nPos < PACK_SIZE;
                     nPos += PACKET_HEAD_SIZE + PacketLength(p + nPos))
                    vHeads.push_back(nPos);
                const uint32_t nHead = vHeads[rng() % vHeads.size()];
                const uint32_t nPayload =
                    nHead + PACKET_HEAD_SIZE + (p[nHead + 3] == 0xBB || p[nHead + 3] == 0xBF ? 0 : 3 + p[nHead + 8]);
                const uint32_t nEnd = nHead + PACKET_HEAD_SIZE + PacketLength(p + nHead);
                const uint32_t nAt = place == HEADER ? 1 + uint32_t(rng() % 13)
                                     : place == HEAD ? nHead + uint32_t(rng() % PACKET_HEAD_SIZE)
                                                     : nPayload + uint32_t(rng() % (nEnd - nPayload));
                SCOPED_TRACE(std::string("pack ") + std::to_string(i) + " of kind " + std::to_string(nKind) +
                             ", into " + kPlaces[place] + " at " + std::to_string(nAt));
                Bytes damaged = clean;
                const Bytes junk = RandomBytes(10, uint32_t(rng()));
                damaged.insert(damaged.begin() + std::ptrdiff_t(i * PACK_SIZE + nAt), junk.begin(), junk.end());
                const Outcome o = RunJob(damaged, true);
                ASSERT_EQ(CodeName(o.nCode), CodeName(REPAIR_OK));
                ASSERT_EQ(o.target.size(), clean.size());
                // A clock field left wrong in the pack may move the clock
                // of the packs after it; nothing else of them changes.
                size_t nOthersChanged = 0;
                for (size_t k = 0; k < nPacks; ++k)
                    nOthersChanged += k != i && WithoutClockBits(o.target.data() + k * PACK_SIZE) !=
                                                    WithoutClockBits(clean.data() + k * PACK_SIZE);
                EXPECT_EQ(nOthersChanged, 0u);
            }
        }
    }
}

TEST(SalvageRun, TimesAJoinByTheStreamsRateWhereTheMuxRateIsBroken)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    const Bytes a = ReadBytes(ntsc), b = ReadBytes(pal);
    Bytes src = Concat({a, b});
    src[a.size() - 2048 + 10] = 0;
    src[a.size() - 2048 + 11] = 0;
    src[a.size() - 2048 + 12] = 0x07;
    const Outcome o = RunJob(src, true), plain = RunJob(src, false);
    const size_t at = a.size();
    const int64_t llStep = ReadScr(&o.target[at]) - ReadScr(&o.target[at - 2048]);
    EXPECT_GE(llStep, PackDuration(DEFAULT_MUX_RATE));
    EXPECT_LE(llStep, PackDuration(DEFAULT_MUX_RATE) + 1);
    EXPECT_GT(ReadScr(&plain.target[at]) - ReadScr(&plain.target[at - 2048]), 40 * 90000) << "41 s for one pack";
}

TEST(SalvageRun, StartsFromALonePackWhereEveryOtherSectorIsZeroed)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    Bytes src = clean, kept;
    for (size_t at = 0; at + 2048 <= src.size(); at += 2048) {
        if (at / 2048 % 2)
            std::fill(src.begin() + long(at), src.begin() + long(at + 2048), 0);
        else
            kept.insert(kept.end(), clean.begin() + long(at), clean.begin() + long(at + 2048));
    }
    EXPECT_EQ(RunJob(src, false).nCode, REPAIR_E_NO_CELL);
    const Outcome o = RunJob(src, true);
    CheckSalvage(o, src);
    EXPECT_GT(Count(o, PELLICOR_EXT_SALVAGE_FRAME_FITTED), 0);
    // Every pack left, as it was but for the tails of audio frames torn by
    // the zeroed sectors, each told.
    ASSERT_EQ(o.target.size(), kept.size());
    std::set<std::pair<int64_t, int32_t>> actions(o.vActions.begin(), o.vActions.end());
    for (size_t at = 0; at < kept.size(); at += 2048) {
        if (!std::equal(kept.begin() + long(at), kept.begin() + long(at + 2048), o.target.begin() + long(at))) {
            EXPECT_EQ(actions.count({int64_t(2 * at), PELLICOR_EXT_SALVAGE_FRAME_FITTED}), 1u) << "pack " << at / 2048;
        }
    }
}

TEST(SalvageRun, RebuildsTheFirstPackBeforeTheFirstCell)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes whole = ReadBytes(ntsc);
    // The whole stream, and a start of it that one load of the search holds.
    for (const Bytes &clean : {whole, Bytes(whole.begin(), whole.begin() + 40 * 2048)}) {
        SCOPED_TRACE(clean.size());
        const Bytes src = FlipEach(clean, {0}, 2, 0x01);
        const Outcome o = RunJob(src, true);
        CheckSalvage(o, src);
        EXPECT_TRUE(o.target == clean);
        EXPECT_EQ(o.stats.llFirstCellPos, 0);
        EXPECT_EQ(o.vActions, (std::vector<std::pair<int64_t, int32_t>>{{0, PELLICOR_EXT_SALVAGE_REBUILT}}));
    }
}

TEST(SalvageRun, TurnedOffIsThePlainCopy)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes src = FlipEach(ReadBytes(ntsc), {100, 150, 300}, 2, 0x01);
    const Outcome off = RunJob(src, false, false, true), plain = RunJob(src, false);
    EXPECT_TRUE(off.target == plain.target);
    EXPECT_TRUE(off.vActions.empty());
    EXPECT_EQ(off.salvage.allCounts[PELLICOR_EXT_SALVAGE_REBUILT], 0);
    EXPECT_EQ(plain.stats.llPacksWritten + 3, RunJob(src, true).stats.llPacksWritten);
    // The extension's NULL handle does nothing.
    const PellicorExtSettings settings = QuietSettings();
    EXPECT_EQ(PellicorExt_Configure(nullptr, &settings), PELLICOR_EXT_E_NULL_HANDLE);
    EXPECT_EQ(PellicorExt_GetSalvageStats(nullptr).allCounts[PELLICOR_EXT_SALVAGE_REBUILT], 0);
}

// The highest video PTS of the packs before nEnd, and the lowest of those
// from nEnd on.
std::pair<int64_t, int64_t> VideoPtsAround(const Bytes &t, size_t nEnd)
{
    int64_t llBefore = -1, llAfter = INT64_MAX;
    for (size_t at = 0; at + 2048 <= t.size(); at += 2048) {
        ForEachPesPacket(&t[at], [&](const uint8_t *pHead, uint32_t, int32_t nFlags) {
            if (pHead[3] != 0xE0 || nFlags == 0)
                return;
            const int64_t llPts = ReadTimeStamp(pHead + 9);
            if (at < nEnd)
                llBefore = std::max(llBefore, llPts);
            else
                llAfter = std::min(llAfter, llPts);
        });
    }
    return {llBefore, llAfter};
}

TEST(SalvageRun, AlignsTheNextClipsFirstFrameAtAJoinToTheLastOneBefore)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes a = ReadBytes(ntsc);
    const Bytes src = Concat({a, a});
    const Outcome o = RunJob(src, true), plain = RunJob(src, false);
    CheckSalvage(o, src);
    EXPECT_EQ(Count(o, PELLICOR_EXT_SALVAGE_JOIN_ALIGNED), 1);
    // The plain repair follows the SCR, and leaves the muxer's preload as
    // a hole; salvage puts the next picture one frame after the last one.
    const std::pair<int64_t, int64_t> s = VideoPtsAround(o.target, a.size()),
                                      p = VideoPtsAround(plain.target, a.size());
    EXPECT_GE(s.second - s.first, 3003);
    EXPECT_LE(s.second - s.first, 4 * 3003);
    EXPECT_GT(p.second - p.first, 10 * 3003);
    // The SCR never steps back nor jumps.
    for (size_t at = 2048; at < o.target.size(); at += 2048) {
        const int64_t llStep = ReadScr(&o.target[at]) - ReadScr(&o.target[at - 2048]);
        ASSERT_GE(llStep, 0) << at / 2048;
        ASSERT_LT(llStep, 90000) << at / 2048;
    }
}

#ifndef _WIN32
// ffmpeg's lines about time stamps out of order in the video stream as it
// decodes path; -1 without ffmpeg.
int VideoStampErrors(const fs::path &path)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        return -1;
    const std::string cmd = "ffmpeg -nostdin -hide_banner -v error -i '" + path.string() + "' -f null - 2>&1";
    std::FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    int n = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, p))
        n += std::string(line).find("non monotonically increasing dts to muxer in stream 0") != std::string::npos;
    pclose(p);
    return n;
}

TEST(SalvageRun, AlignsTheFramesAtACutToTheLastFrameBeforeIt)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    // Two stretches of whole packs cut out: the clock jumps ahead twice.
    Bytes src = ReadBytes(ntsc);
    src.erase(src.begin() + 500 * 2048, src.begin() + 600 * 2048);
    src.erase(src.begin() + 200 * 2048, src.begin() + 400 * 2048);
    const Outcome o = RunJob(src, true);
    CheckSalvage(o, src);
    EXPECT_EQ(o.stats.llDiscontinuities, 2);
    TempDir dir;
    WriteBytes(dir / "out.vob", o.target);
    const int n = VideoStampErrors(dir / "out.vob");
    if (n < 0)
        GTEST_SKIP() << "ffmpeg not on PATH";
    EXPECT_EQ(n, 0) << "video frames in order across both cuts";
}
#endif

// Salvage reaches a fixed depth into a long stretch of damage, from each
// good pack that bounds it: a stretch of 100 packs, each with its start
// code broken (a slot salvage rebuilds), at the end of the source, before
// the first cell and between two good packs.
TEST(SalvageRun, ReachesThirtyTwoPacksIntoALongStretchFromEachGoodPack)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    const size_t nPacks = clean.size() / PACK_SIZE, nLong = 100, nDepth = 32;
    struct Case {
        const char *pszName;
        size_t nFrom;   // the first pack broken
        int64_t llKept; // packs rebuilt
    } const kCases[] = {
        {"after the last good pack", nPacks - nLong, int64_t(nDepth)},
        {"before the first cell", 0, int64_t(nDepth)},
        {"between two good packs", 300, int64_t(2 * nDepth)},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Bytes damaged = clean;
        for (size_t k = c.nFrom; k < c.nFrom + nLong; ++k)
            damaged[k * PACK_SIZE + 3] = 0xB0;
        const Outcome o = RunJob(damaged, true);
        ASSERT_EQ(CodeName(o.nCode), CodeName(REPAIR_OK));
        EXPECT_EQ(o.salvage.allCounts[PELLICOR_EXT_SALVAGE_REBUILT], c.llKept);
        EXPECT_EQ(o.stats.llPacksWritten, int64_t(nPacks - nLong) + c.llKept);
    }
}

// The source ends inside a video pack: the whole run keeps the first part
// of its packet, which the end cut off (its decoder resyncs), padded.
TEST(SalvageRun, KeepsThePackThatTheEndOfTheSourceCutsOff)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    size_t nVideo = 0;
    for (size_t k = clean.size() / PACK_SIZE / 2; k < clean.size() / PACK_SIZE && !nVideo; ++k)
        if (clean[k * PACK_SIZE + 17] == 0xE0 && PacketLength(clean.data() + k * PACK_SIZE + 14) > 1100)
            nVideo = k;
    ASSERT_NE(nVideo, 0u);
    const Bytes cut(clean.begin(), clean.begin() + std::ptrdiff_t(nVideo * PACK_SIZE + 1100));
    const Outcome o = RunJob(cut, true);
    ASSERT_EQ(CodeName(o.nCode), CodeName(REPAIR_OK));
    EXPECT_EQ(o.salvage.allCounts[PELLICOR_EXT_SALVAGE_PADDED], 1);
    ASSERT_EQ(o.target.size(), (nVideo + 1) * PACK_SIZE);
    EXPECT_EQ(o.stats.llCopyEnd, int64_t(cut.size()));
    // Past the packet's length, which now says where the end cut it.
    const uint8_t *p = o.target.data() + nVideo * PACK_SIZE;
    EXPECT_EQ(PacketLength(p + 14), 1100 - 14 - 6);
    EXPECT_TRUE(std::equal(p + 20, p + 1100, cut.end() - 1100 + 20));
}

// One pack between good ones lost ten bytes from a packet before its last:
// the slot is one pack short by ten, and the pack is kept without the
// packet that lost them, every packet after it whole.
TEST(SalvageRun, KeepsAPackThatLostBytesInAPacketBeforeItsLast)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    size_t nNav = 0;
    for (size_t k = clean.size() / PACK_SIZE / 3; k < clean.size() / PACK_SIZE && !nNav; ++k)
        if (clean[k * PACK_SIZE + 17] == 0xBB)
            nNav = k;
    ASSERT_NE(nNav, 0u);
    // Out of the PCI packet, the middle one of the three.
    const size_t nPci = PACK_HEADER_SIZE + 24, nDsi = nPci + PACKET_HEAD_SIZE + 980;
    Bytes damaged = clean;
    damaged.erase(damaged.begin() + std::ptrdiff_t(nNav * PACK_SIZE + nPci + 300),
                  damaged.begin() + std::ptrdiff_t(nNav * PACK_SIZE + nPci + 310));
    const Outcome o = RunJob(damaged, true);
    ASSERT_EQ(CodeName(o.nCode), CodeName(REPAIR_OK));
    ASSERT_EQ(o.target.size(), clean.size());
    EXPECT_EQ(o.salvage.allCounts[PELLICOR_EXT_SALVAGE_PADDED], 1);
    const uint8_t *p = o.target.data() + nNav * PACK_SIZE;
    // The system header, then the DSI where the PCI was.
    EXPECT_TRUE(std::equal(p + 14, p + nPci, clean.begin() + std::ptrdiff_t(nNav * PACK_SIZE + 14)));
    EXPECT_TRUE(
        std::equal(p + nPci, p + nPci + (PACK_SIZE - nDsi), clean.begin() + std::ptrdiff_t(nNav * PACK_SIZE + nDsi)));
}

// An audio pack lost its tail, from a few bytes before an AC-3 frame
// begins in it, and the next pack follows at once, inside it: the pack is
// cut back to its whole packets, and the stream's next packet, which begins
// with the rest of the frame whose head was lost, has as much of it cut as
// lets the torn frame before end where the next whole one begins.
TEST(SalvageRun, FitsTheAudioFramesAfterAPackThatLostItsTail)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes clean = ReadBytes(ntsc);
    // A frame head late in an audio pack: the frame runs on well past it.
    size_t nAudio = 0, nHead = 0;
    for (size_t k = clean.size() / PACK_SIZE / 2; k < clean.size() / PACK_SIZE && !nAudio; ++k) {
        const uint8_t *p = clean.data() + k * PACK_SIZE;
        if (p[17] != 0xBD || PacketLength(p + 14) != PACK_SIZE - 20)
            continue;
        for (size_t j = PACK_SIZE - 400; j + 1 < PACK_SIZE; ++j)
            if (p[j] == 0x0B && p[j + 1] == 0x77)
                nAudio = k, nHead = j;
    }
    ASSERT_NE(nAudio, 0u);
    Bytes damaged = clean;
    damaged.erase(damaged.begin() + std::ptrdiff_t(nAudio * PACK_SIZE + nHead - 10),
                  damaged.begin() + std::ptrdiff_t((nAudio + 1) * PACK_SIZE));
    const Outcome o = RunJob(damaged, true);
    ASSERT_EQ(CodeName(o.nCode), CodeName(REPAIR_OK));
    EXPECT_EQ(o.salvage.allCounts[PELLICOR_EXT_SALVAGE_SHORTENED], 1);
    EXPECT_EQ(o.salvage.allCounts[PELLICOR_EXT_SALVAGE_FRAME_FITTED], 1);
    EXPECT_EQ(o.target.size(), clean.size());
}

} // namespace

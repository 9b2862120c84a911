// SPDX-License-Identifier: Zlib
// Repairs of real program streams (ffmpeg's DVD muxer, NTSC and PAL)
// damaged the ways users meet: what must hold of every target, whatever
// the damage, and that ffmpeg reads the result no worse than the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "DamagedStream.h"
#include "JobRun.h"
#include "RepairModel.h"
#include "SourceBytes.h"
#include "StreamCheck.h"
#include "TestFiles.h"
#include "TestSeed.h"
#include "repair/PackLayout.h"
#include "repair/PesStamps.h"

using namespace pellicor;
using namespace pellicor::test;

namespace {

struct Damage {
    DamagedStream stream;
    std::vector<std::string> vJumps; // the discontinuity lines the copy must print
};

size_t Between(std::mt19937_64 &rng, size_t nLow, size_t nHigh)
{
    return nLow + size_t(rng() % (nHigh - nLow + 1));
}

typedef std::function<Damage(const Bytes &clean, const Bytes &other, std::mt19937_64 &rng)> Damager;

// What ffmpeg must make of the target, compared with the source.
enum class Decoding {
    // The target is the source, byte for byte.
    Same,
    // No more error lines than the source up to its last whole pack.
    NoWorse,
    // Damage inside the stream: ffmpeg reads the target to its end. The
    // count of its error lines is no measure here: a pack damaged only in
    // its payload passes the rule and is copied with the damage, one
    // damaged in a packet head is dropped whole, while ffmpeg reading the
    // source salvages part of it; either count can be the larger.
    ReadsThrough,
};

struct DamageCase {
    const char *pszName;
    Damager damage;
    Decoding decoding;
    bool bDrawn; // the damage is drawn at random: later rounds draw it anew
};

Damage Plain(const Bytes &clean)
{
    return Damage{DamagedStream(clean), {}};
}

const DamageCase kDamageCases[] = {
    {"clean", [](const Bytes &c, const Bytes &, std::mt19937_64 &) { return Plain(c); }, Decoding::Same, false},
    {"garbage bursts at unaligned offsets",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         for (int i = 0; i < 6; ++i) {
             const size_t n = Between(rng, 1, 3000);
             d.stream.Overwrite(Between(rng, 0, d.stream.Size() - n), Junk(n, rng()));
         }
         return d;
     },
     Decoding::ReadsThrough, true},
    {"zeroed sectors",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         for (int i = 0; i < 4; ++i)
             d.stream.Overwrite(Between(rng, 0, c.size() / 2048 - 1) * 2048, Bytes(2048, 0));
         d.stream.Overwrite(Between(rng, 0, c.size() - 2048), Bytes(2048, 0));
         return d;
     },
     Decoding::ReadsThrough, true},
    {"inserted bytes",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         for (int i = 0; i < 5; ++i)
             d.stream.Insert(Between(rng, 0, d.stream.Size()), Junk(Between(rng, 1, 5000), rng()));
         return d;
     },
     Decoding::ReadsThrough, true},
    {"deleted bytes",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         for (int i = 0; i < 5; ++i) {
             const size_t n = Between(rng, 1, 3000);
             d.stream.Erase(Between(rng, 0, d.stream.Size() - n), n);
         }
         return d;
     },
     Decoding::ReadsThrough, true},
    {"truncated tail",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         d.stream.Truncate(Between(rng, c.size() * 7 / 10, c.size() - 1));
         return d;
     },
     Decoding::NoWorse, true},
    {"300 KB of junk in front",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         d.stream.Insert(0, Junk(300 * 1024, rng()));
         return d;
     },
     Decoding::NoWorse, true},
    {"two streams joined: the clock jumps back",
     [](const Bytes &c, const Bytes &o, std::mt19937_64 &) {
         Damage d = Plain(Concat({c, o}));
         const int64_t llPrev = ReadScr(&c[c.size() - 2048]), llCur = ReadScr(&o[0]);
         EXPECT_LT(llCur, llPrev);
         d.vJumps.push_back(DiscontinuityLine(int64_t(c.size()), llPrev, llCur));
         return d;
     },
     Decoding::NoWorse, false},
    {"a cut: the clock jumps ahead",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &) {
         Damage d = Plain(c);
         const size_t nFrom = 200, nTo = 600; // about five seconds
         const int64_t llPrev = ReadScr(&c[(nFrom - 1) * 2048]), llCur = ReadScr(&c[nTo * 2048]);
         EXPECT_GT(llCur, llPrev + 90000);
         d.stream.Erase(nFrom * 2048, (nTo - nFrom) * 2048);
         d.vJumps.push_back(DiscontinuityLine(int64_t(nFrom * 2048), llPrev, llCur));
         return d;
     },
     Decoding::NoWorse, false},
    {"damage across the read-buffer boundary",
     [](const Bytes &c, const Bytes &, std::mt19937_64 &rng) {
         Damage d = Plain(c);
         d.stream.Overwrite(204800 - Between(rng, 1, 2000), Junk(Between(rng, 2001, 4000), rng()));
         d.stream.Insert(2 * 204800 - Between(rng, 1, 2047), Junk(Between(rng, 1, 4000), rng()));
         d.stream.Erase(3 * 204800 - Between(rng, 1, 1000), Between(rng, 1001, 3000));
         return d;
     },
     Decoding::ReadsThrough, true},
};

#ifndef _WIN32
// What ffmpeg prints at -v error while it decodes a file: all lines, and
// those of them in which its null muxer reports time stamps that do not
// increase. bFound is false when there is no ffmpeg on PATH.
struct FfmpegReport {
    bool bFound = false;
    int nLines = 0;
    int nTimestampLines = 0;
    int nExitStatus = -1;
    std::string text;
};

FfmpegReport DecodeWithFfmpeg(const fs::path &path)
{
    FfmpegReport report;
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        return report;
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -v error -i '" + path.string() + "' -f null - 2>&1 >/dev/null";
    std::FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return report;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int nStatus = pclose(p);
    report.bFound = nStatus != -1;
    report.nExitStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    // ffmpeg ends some lines with a carriage return, some with nothing.
    for (char &ch : text)
        if (ch == '\r')
            ch = '\n';
    report.text = text;
    for (const std::string &line : LinesStartingWith(text, "")) {
        if (line == "\n")
            continue;
        ++report.nLines;
        if (line.find("non monotonically increasing dts") != std::string::npos)
            ++report.nTimestampLines;
    }
    return report;
}
#endif

void CheckRepair(const std::string &stream, const std::string &other)
{
    const fs::path cleanPath = StreamPath(stream), otherPath = StreamPath(other);
    ASSERT_FALSE(cleanPath.empty() || otherPath.empty());
    const Bytes clean = ReadBytes(cleanPath), otherClean = ReadBytes(otherPath);
    std::mt19937_64 rng(TestSeed());

    // The fixed damage runs once, the drawn damage once in every round.
    std::vector<std::pair<int, const DamageCase *>> vRuns;
    for (int nRound = 0, nRounds = ScaledCount(2, 1, 1); nRound < nRounds; ++nRound)
        for (const DamageCase &c : kDamageCases)
            if (nRound == 0 || c.bDrawn)
                vRuns.emplace_back(nRound, &c);
    for (const auto &run : vRuns) {
        const DamageCase &c = *run.second;
        SCOPED_TRACE(stream + ": " + c.pszName + ", round " + std::to_string(run.first));
        const Damage d = c.damage(clean, otherClean, rng);
        const Bytes &src = d.stream.Data();
        TempDir dir;
        WriteBytes(dir / "in.vob", src);
        const RunResult r = RepairFile(dir / "in.vob", dir / "out.vob");
        ASSERT_EQ(r.nRetCode, REPAIR_OK);
        const Bytes target = ReadBytes(dir / "out.vob");
        if (c.decoding == Decoding::Same) {
            EXPECT_TRUE(target == src) << "a clean stream repairs to itself";
        }

        // Every target pack is a source pack, in source order, changed at
        // most in its clock bits.
        std::vector<int64_t> vMatched;
        EXPECT_TRUE(MatchesSourceInOrder(target, src, &vMatched));

        // Exactly the packs a one-candidate-at-a-time reader finds, every
        // pack the damage left whole among them, and the expected lines and
        // events on the way.
        const SearchTrace search = ModelSearch(src);
        const ReaderTrace reader = ModelReader(src, search.llCell);
        EXPECT_EQ(target.size(), reader.vPacks.size() * PACK_SIZE);
        // A pack left whole is missed only when a damaged pack that still
        // passes the rule was taken over its start, and only bytes taken out
        // can put one there.
        // The copy begins at the first good cell: a whole pack before it
        // (one whose neighbour the damage hit) is never copied.
        size_t nShadowed = 0;
        for (int64_t p : d.stream.Intact()) {
            if (p < search.llCell)
                continue;
            auto it = std::upper_bound(reader.vPacks.begin(), reader.vPacks.end(), p);
            if (it != reader.vPacks.begin() && *(it - 1) == p)
                continue;
            ++nShadowed;
            EXPECT_TRUE(it != reader.vPacks.begin() && *(it - 1) > p - PACK_SIZE)
                << "pack left whole at " << p << " neither copied nor overlapped by a copied one";
        }
        if (!d.stream.Erased()) {
            EXPECT_EQ(nShadowed, 0u);
        }
        EXPECT_EQ(r.diagnostics, ExpectedDiagnostics(search, d.vJumps));
        std::vector<int32_t> vSeen;
        for (const Event &e : r.events) {
            if (e.nEvent == REPAIR_EVENT_PROGRESS)
                vSeen.push_back(int32_t(e.llValue));
        }
        EXPECT_EQ(vSeen, reader.vProgress);

        // The target's clock never steps back or more than a second ahead.
        int64_t llPrev = 0;
        for (size_t at = 0; at + PACK_SIZE <= target.size(); at += PACK_SIZE) {
            const int64_t llScr = ReadScr(&target[at]);
            ASSERT_TRUE(llScr >= llPrev && llScr <= llPrev + 90000)
                << "target pack " << at / PACK_SIZE << ": SCR " << llScr << " after " << llPrev;
            llPrev = llScr;
        }

#ifndef _WIN32
        // The bytes after the last whole pack are never copied: ffmpeg still
        // decodes what they hold of a last frame, so the source is read only
        // up to there.
        fs::path reference = dir / "in.vob";
        const size_t nCopyEnd = reader.vPacks.empty() ? 0 : size_t(reader.vPacks.back()) + PACK_SIZE;
        if (nCopyEnd < src.size()) {
            reference = dir / "in-whole-packs.vob";
            WriteBytes(reference, Bytes(src.begin(), src.begin() + long(nCopyEnd)));
        }
        const FfmpegReport in = DecodeWithFfmpeg(reference);
        if (!in.bFound) {
            std::printf("ffmpeg not on PATH: decoding of the repaired stream not checked\n");
            continue;
        }
        const FfmpegReport out = DecodeWithFfmpeg(dir / "out.vob");
        std::printf("%s, %s: ffmpeg error lines source %d (%d time stamp), repaired %d (%d time stamp)\n",
                    stream.c_str(), c.pszName, in.nLines, in.nTimestampLines, out.nLines, out.nTimestampLines);
        // Garbled payload in packs whose structure survived can make ffmpeg
        // probe a stream that is not there; it then gives up on the source
        // as well, and the repair cannot be asked to do better.
        if (in.nExitStatus == 0) {
            EXPECT_EQ(out.nExitStatus, 0) << out.text;
        }
        if (c.decoding != Decoding::ReadsThrough) {
            EXPECT_LE(out.nLines - out.nTimestampLines, in.nLines - in.nTimestampLines) << "decoding errors; source:\n"
                                                                                        << in.text << "repaired:\n"
                                                                                        << out.text;
            // Where the clock jumps, the SCR-based offset can make one
            // frame's DTS meet the last one before the jump, as the muxer's
            // buffers differ on both sides: ffmpeg then reports the time
            // stamps, and only there.
            if (d.vJumps.empty()) {
                EXPECT_LE(out.nLines, in.nLines) << "source:\n" << in.text << "repaired:\n" << out.text;
            }
        }
#endif
    }
}

TEST(RealStreamRepair, Ntsc)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    CheckRepair("ntsc.vob", "pal.vob");
}

TEST(RealStreamRepair, Pal)
{
    PELLICOR_REQUIRE_STREAM(pal, "pal.vob");
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    CheckRepair("pal.vob", "ntsc.vob");
}

// Where the SCR or some stream's time stamps step back in a repaired
// stream: the offset of the first pack whose SCR is below the one before,
// or that has a stamp earlier than its stream's latest before it (pictures
// are compared by their decode stamps); -1 where none does.
int64_t FirstStampBack(const Bytes &stream)
{
    std::vector<int64_t> vLast(STREAM_KEYS, -1);
    int64_t llPrevScr = -1;
    for (size_t k = 0; k + PACK_SIZE <= stream.size(); k += PACK_SIZE) {
        const uint8_t *p = stream.data() + k;
        if (!IsValidPack(p))
            continue;
        bool bBack = ReadScr(p) < llPrevScr;
        llPrevScr = ReadScr(p);
        ForEachPesPacket(p, [&](const uint8_t *pHead, uint32_t nLen, int32_t nFlags) {
            if (nFlags == 0)
                return;
            const int32_t nKey = StreamKey(pHead, nLen);
            const int64_t llStamp = DecodeStamp(pHead, nFlags);
            bBack = bBack || llStamp < vLast[size_t(nKey)];
            vLast[size_t(nKey)] = std::max(vLast[size_t(nKey)], llStamp);
        });
        if (bBack)
            return int64_t(k);
    }
    return -1;
}

// Parts of a title set joined with the one between them missing: each cut
// of the stream at a whole pack, with the next 250 packs (seconds of it) gone.
TEST(RealStreamRepair, AlignedStreamsStayMonotonicAcrossAMissingPart)
{
    PELLICOR_REQUIRE_STREAM(ntsc, "ntsc.vob");
    const Bytes whole = ReadBytes(ntsc);
    const size_t nPacks = whole.size() / PACK_SIZE, nGap = 250;
    TempDir dir;
    int nStepsBack = 0;
    for (size_t nCut = 8; nCut + nGap + 8 < nPacks; nCut += 3) {
        SCOPED_TRACE("cut at pack " + std::to_string(nCut));
        Bytes joined(whole.begin(), whole.begin() + std::ptrdiff_t(nCut * PACK_SIZE));
        joined.insert(joined.end(), whole.begin() + std::ptrdiff_t((nCut + nGap) * PACK_SIZE), whole.end());
        WriteBytes(dir / "in.vob", joined);
        for (const bool bAlign : {false, true}) {
            PELLICOR_HANDLE h = NewQuietJob(dir / "in.vob", dir / "out.vob");
            PellicorExtSettings settings = QuietSettings();
            settings.bAlignStreams = bAlign;
            ASSERT_EQ(PellicorExt_Configure(h, &settings), PELLICOR_EXT_OK);
            ASSERT_EQ(CodeName(RunToEnd(h)), CodeName(REPAIR_OK));
            EXPECT_EQ(PellicorExt_GetStats(h).llDiscontinuities, 1);
            Pellicor_Uninit(h);
            const Bytes out = ReadBytes(dir / "out.vob");
            ASSERT_EQ(out.size(), joined.size());
            if (bAlign) {
                EXPECT_EQ(FirstStampBack(out), -1);
            } else {
                EXPECT_TRUE(MatchesSourceInOrder(out, joined));
                nStepsBack += FirstStampBack(out) >= 0;
            }
        }
    }
    // The SCR alone sets the default's offset: at some cuts a stream that
    // led the SCR further before the gap than after it steps back.
    EXPECT_GT(nStepsBack, 0);
}

} // namespace

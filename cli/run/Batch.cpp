// SPDX-License-Identifier: Zlib
#include "Batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ExitStatus.h"
#include "MachineProgress.h"
#include "MapfileOptions.h"
#include "PathText.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/Signals.h"

namespace pellicor {
namespace cli {

// How often the display is refreshed while nothing else wakes the loop.
static const int kPollMillis = 100;

static double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The items that have ended; their sizes go to llBytes.
static size_t CountEnded(const std::vector<std::unique_ptr<BatchItem>> &vItems, int64_t &llBytes)
{
    size_t n = 0;
    for (const auto &p : vItems) {
        if (p->bEnded) {
            ++n;
            llBytes += p->source.Size();
        }
    }
    return n;
}

// ": the OS's reason" when the engine heard one.
static std::string Reason(const PellicorExtError &error)
{
    return error.nError ? ": " + ErrorText(error.nError) : std::string();
}

static int StopStatus(StopRequest eStop)
{
    return eStop == STOP_TERMINATE ? EXIT_SIGTERM : eStop == STOP_HANGUP ? EXIT_SIGHUP : EXIT_SIGINT;
}

void Batch::Fail(BatchItem &item, int nStatus, const std::string &strMessage)
{
    item.nStatus = nStatus;
    item.strMessage = strMessage;
    item.bEnded = true;
    item.source.Close();
}

void Batch::StartItem(BatchItem &item)
{
    item.dStart = Now();
    if (item.bNothingToRead) {
        item.nStatus = item.strIncomplete.empty() ? EXIT_OK : EXIT_INCOMPLETE;
        item.strMessage = item.strIncomplete;
        item.bEnded = true;
        return;
    }
    std::string strMessage;
    int nStatus = item.source.Open(item.strSource, strMessage);
    if (nStatus != EXIT_OK)
        return Fail(item, nStatus, strMessage);
    if (!item.strTarget.empty()) {
        if (!item.pTarget)
            item.pTarget.reset(new TargetFile(item.strTarget, m_settings.bForce));
        nStatus = item.pTarget->Create(item.source.Info().id, item.strSource, strMessage);
        if (nStatus != EXIT_OK)
            return Fail(item, nStatus, strMessage);
    }
    item.pRun.reset(new RepairRun(item.source, item.pTarget.get(), m_settings.engine,
                                  m_settings.bLabelLines ? Printable(item.strSource) : std::string()));
    item.pRun->KeepClock(item.bKeepClock);
    if (!item.pRun->Start())
        return Fail(item, EXIT_ENGINE, Printable(item.strSource) + ": the repair engine is out of memory");
}

// What a failed run says: its status, and its message around what became
// of the target.
struct Failure {
    int nStatus; // EXIT_OK: the run succeeded
    std::string strHead;
    bool bTellsTarget; // the message tells what was left under the target's name
    std::string strTail;
};

// The status of a run that has ended, from its end code, a stop request
// and what changed in the source while it was read.
static Failure FailureOf(const BatchItem &item, StopRequest eStop, const std::string &strChanges, bool bSalvage)
{
    const RunResult &r = item.result;
    const std::string strSrc = Printable(item.strSource);
    const std::string strDst = Printable(item.strTarget);
    if (eStop != STOP_NONE)
        return Failure{StopStatus(eStop), strSrc + ": " + (eStop == STOP_INTERRUPT ? "interrupted" : "terminated"),
                       true, ""};
    if (!strChanges.empty() && r.nRetCode != REPAIR_E_ABORTED)
        return Failure{EXIT_READ, "reading " + strSrc + " failed: " + strChanges, true,
                       "; repair it again once nothing else writes to it"};
    switch (r.nRetCode) {
    case REPAIR_OK:
        if (!r.bCopyStarted)
            return Failure{EXIT_ENGINE, strSrc + ": the repair engine could not start its worker thread", false, ""};
        return Failure{EXIT_OK, "", false, ""};
    case REPAIR_E_NO_CELL:
        return Failure{EXIT_NO_CELL,
                       strSrc + ": no good cell: " +
                           (bSalvage ? std::string("the file holds no well-formed 2048-byte pack at all")
                                     : std::string("a repair starts at the first two well-formed 2048-byte packs "
                                                   "that follow each other directly, and the file holds none; "
                                                   "--salvage starts at a single one")) +
                           "; is it a DVD-Video title file (VTS_nn_n.VOB)?",
                       false, ""};
    case REPAIR_E_OPEN_SOURCE:
        return Failure{EXIT_SOURCE, "cannot open " + strSrc + " for reading" + Reason(r.error), false, ""};
    case REPAIR_E_OPEN_TARGET:
        return Failure{EXIT_TARGET, "cannot open target " + strDst + " for writing" + Reason(r.error), false, ""};
    case REPAIR_E_WRITE_TARGET:
        return Failure{EXIT_WRITE,
                       "writing " + strDst + " failed: the disk may be full, or the file too large for its file system",
                       true, "; free some space or write elsewhere (-o DIR)"};
    case REPAIR_E_READ_SOURCE:
        return Failure{EXIT_READ, "reading " + strSrc + " failed: the medium may be damaged", true,
                       "; try again with --rescue, which reads unreadable sectors as zeros and goes on"};
    default:
        return Failure{EXIT_ENGINE, strSrc + ": the repair engine stopped with " + PellicorRetCodeName(r.nRetCode),
                       true, ""};
    }
}

// The target of a run that failed: nothing under its name, or with
// --keep-partial the whole packs the copy wrote before it ended. Returns
// which, as the message tells it.
static std::string LeaveTarget(BatchItem &item, bool bKeepPartial)
{
    if (!item.pTarget)
        return std::string();
    const std::string strDst = Printable(item.strTarget);
    if (bKeepPartial && item.result.bCopyStarted) {
        // The stream may have lost what it still buffered: the file, not
        // the engine's count, tells how many packs are kept.
        std::string strCommit;
        long long llSize = 0;
        if (item.pTarget->Commit(true, strCommit, &llSize) == EXIT_OK)
            return "; the " + std::to_string(llSize / 2048) + " whole packs written so far were kept in " + strDst;
    }
    item.pTarget->Discard();
    return "; nothing was written under the name " + strDst;
}

// The SCR base of the MPEG-2 pack header at llOffset of the source, or -1
// when it cannot be read or is none.
static int64_t SourceScrAt(SourceFile &source, int64_t llOffset)
{
    const PellicorExtSource ops = source.Ops();
    uint8_t ab[10];
    int nError = 0;
    if (llOffset < 0 || !ops.pfnReadAt || ops.pfnReadAt(ops.pContext, ab, sizeof ab, llOffset, &nError) != sizeof ab)
        return -1;
    if (ab[0] != 0 || ab[1] != 0 || ab[2] != 1 || ab[3] != 0xBA || (ab[4] & 0xC4) != 0x44)
        return -1;
    return (int64_t(ab[4] & 0x38) << 27) | (int64_t(ab[4] & 0x03) << 28) | (int64_t(ab[5]) << 20) |
           (int64_t(ab[6] & 0xF8) << 12) | (int64_t(ab[6] & 0x03) << 13) | (int64_t(ab[7]) << 5) | (ab[8] >> 3);
}

// Decides the file's status and what becomes of the run's output: the
// target and, after a rescue, its mapfile.
void Batch::EndItem(BatchItem &item, StopRequest eStop)
{
    if (eStop != STOP_NONE)
        item.pRun->Stop();
    item.result = item.pRun->Finish();
    ApplyMapfile(item);
    // A source truncated or grown while it was read would pass for a whole
    // one: the bytes read may be neither the old file nor the new.
    const std::string strChanges = item.source.Changes();
    if (item.result.llFirstCell > 0)
        item.llFirstCellScr = SourceScrAt(item.source, item.result.llFirstCell);
    item.source.Close();
    item.bEngineRan = true;
    item.bEnded = true;
    item.dSeconds = Now() - item.dStart;

    const Failure failure = FailureOf(item, eStop, strChanges, m_settings.engine.bSalvage);
    if (failure.nStatus != EXIT_OK) {
        const std::string strLeft = LeaveTarget(item, m_settings.bKeepPartial);
        return Fail(item, failure.nStatus,
                    failure.strHead + (failure.bTellsTarget ? strLeft : std::string()) + failure.strTail);
    }
    std::string strMessage;
    int nStatus = item.pTarget ? item.pTarget->Commit(false, strMessage) : EXIT_OK;
    if (nStatus == EXIT_OK && !item.strMapfileOut.empty())
        nStatus = WriteRescueMap(item, m_settings.strCommandLine, strMessage);
    if (nStatus != EXIT_OK)
        Fail(item, nStatus, strMessage);
    else if (!item.strIncomplete.empty())
        Fail(item, EXIT_INCOMPLETE, item.strIncomplete);
}

void Batch::ReportReady(std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    while (m_nReported < vItems.size() && vItems[m_nReported]->bEnded) {
        BatchItem &item = *vItems[m_nReported];
        if (m_pBar)
            m_pBar->Clear();
        std::fflush(stdout);
        if (!item.strNote.empty())
            std::fprintf(stderr, "pellicor: %s\n", item.strNote.c_str());
        // What a title set lacks was told before the run.
        if (item.nStatus != EXIT_OK && item.strMessage != item.strIncomplete)
            std::fprintf(stderr, "pellicor: %s\n", item.strMessage.c_str());
        m_report(item);
        std::fflush(stdout);
        item.pRun.reset();
        ++m_nReported;
    }
}

int Batch::Run(std::vector<std::unique_ptr<BatchItem>> &vItems)
{
    ProgressBar bar(stderr, m_settings.eProgress);
    MachineProgress none(-1);
    MachineProgress &progress = m_settings.pProgress ? *m_settings.pProgress : none;
    m_pBar = &bar;
    const size_t nJobs = m_settings.nJobs > 0 ? size_t(m_settings.nJobs) : 1;
    size_t nNext = 0;
    std::vector<BatchItem *> vRunning;
    StopRequest eStop = STOP_NONE;
    int64_t llTotal = 0;
    bool bSizesKnown = false;

    for (;;) {
        eStop = ReceivedStop();
        if (eStop != STOP_NONE)
            break;
        while (vRunning.size() < nJobs && nNext < vItems.size()) {
            BatchItem &item = *vItems[nNext++];
            StartItem(item);
            if (!item.bEnded)
                vRunning.push_back(&item);
        }
        for (size_t i = 0; i < vRunning.size();) {
            if (vRunning[i]->pRun->HasEnded()) {
                EndItem(*vRunning[i], STOP_NONE);
                vRunning.erase(vRunning.begin() + long(i));
            } else {
                ++i;
            }
        }
        ReportReady(vItems);
        if (vRunning.empty() && nNext == vItems.size())
            break;

        // Sizes come from the sources opened so far; a file that cannot be
        // opened counts for nothing.
        if (!bSizesKnown || nNext < vItems.size()) {
            llTotal = 0;
            for (const auto &p : vItems) {
                PathInfo info;
                if (p->source.IsAdopted())
                    llTotal += p->source.Size();
                else if (Examine(p->strSource, info) == 0 && info.bRegular)
                    llTotal += info.llSize;
            }
            bSizesKnown = true;
        }
        int64_t llDone = 0;
        const size_t nEnded = CountEnded(vItems, llDone);
        for (BatchItem *p : vRunning)
            llDone += p->pRun->BytesDone(p->source.Size());
        std::string strLabel = vItems.size() == 1
                                   ? Printable(BaseName(vItems[0]->strSource))
                                   : std::to_string(nEnded) + "/" + std::to_string(vItems.size()) + " files";
        bar.Update(strLabel, llDone, llTotal);
        progress.Update(vRunning.empty() ? std::string() : vRunning[0]->strSource, llDone, llTotal, nEnded,
                        vItems.size());
        WaitForWakeup(kPollMillis);
    }

    bar.Clear();
    const int nStatus = Settle(vItems, vRunning, eStop);
    int64_t llDone = 0;
    const size_t nEnded = CountEnded(vItems, llDone);
    progress.Record(std::string(), llDone, std::max(llTotal, llDone), nEnded, vItems.size());
    m_pBar = nullptr;
    return nStatus;
}

// The batch's status once the loop has ended, every item settled.
int Batch::Settle(std::vector<std::unique_ptr<BatchItem>> &vItems, std::vector<BatchItem *> &vRunning,
                  StopRequest eStop)
{
    if (eStop != STOP_NONE) {
        // Every running job is stopped through the engine, then settled;
        // files not yet started are left alone.
        for (BatchItem *p : vRunning)
            EndItem(*p, eStop);
        ReportReady(vItems);
        // Later files that have ended are told too, though an earlier one
        // was never started.
        for (size_t i = m_nReported; i < vItems.size(); ++i) {
            BatchItem &item = *vItems[i];
            if (!item.bEnded)
                continue;
            if (item.nStatus != EXIT_OK)
                std::fprintf(stderr, "pellicor: %s\n", item.strMessage.c_str());
            m_report(item);
        }
        return StopStatus(eStop);
    }

    for (const auto &p : vItems)
        if (p->nStatus != EXIT_OK)
            return p->nStatus;
    return EXIT_OK;
}

} // namespace cli
} // namespace pellicor

// SPDX-License-Identifier: Zlib
#include "JobRun.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "api/PellicorExt.h"

namespace pellicor {
namespace test {

// The lambda compares the event number alone, so events that differ in value or reserved field
// count together.
size_t RunResult::Count(uint32_t nEvent) const
{
    return size_t(std::count_if(events.begin(), events.end(), [&](const Event &e) { return e.nEvent == nEvent; }));
}

PellicorExtSettings QuietSettings()
{
    PellicorExtSettings settings;
    // The defaults must be filled in first, since this call writes the struct and would undo a
    // sink cleared earlier.
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = nullptr;
    return settings;
}

void WriteLineToStream(void *pStream, const char *pszLine)
{
    std::fputs(pszLine, static_cast<std::FILE *>(pStream));
}

PELLICOR_HANDLE NewQuietJob(const fs::path &src, const fs::path &dst)
{
    PELLICOR_HANDLE h = Pellicor_Init(ToLibraryPath(src).c_str(), ToLibraryPath(dst).c_str());
    const PellicorExtSettings settings = QuietSettings();
    // A refused job has no handle to configure, so NULL goes straight back to the caller.
    if (h)
        PellicorExt_Configure(h, &settings);
    return h;
}

void WaitUntilRunEnds(PELLICOR_HANDLE hJob)
{
    WaitFor([&] { return !!PellicorExt_HasRunEnded(hJob); });
}

int32_t FinishRun(PELLICOR_HANDLE hJob)
{
    // The order matters: stopping first could cut the run short, and the code is read only once
    // the job has stopped.
    WaitUntilRunEnds(hJob);
    StopRepair(hJob);
    return GetRetCode(hJob);
}

int32_t RunToEnd(PELLICOR_HANDLE hJob)
{
    StartRepair(hJob);
    return FinishRun(hJob);
}

namespace {

// The events of one run, and a scratch stream for its diagnostic lines.
struct Collector {
    // Guards events, which Collect appends to while the job runs and Result copies.
    std::mutex mutex;
    std::vector<Event> events;
    ScratchStream diag;

    RunResult Result(int32_t nRetCode, int32_t nProgress)
    {
        RunResult result;
        result.nRetCode = nRetCode;
        result.nProgress = nProgress;
        result.diagnostics = diag.ReadAll();
        std::lock_guard<std::mutex> lock(mutex);
        result.events = events;
        return result;
    }
};

int32_t PELLICOR_CALL Collect(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData)
{
    // The registered user pointer is the Collector itself; it is also stored in the event, so a
    // test can compare what came back.
    Collector *c = static_cast<Collector *>(pUserData);
    std::lock_guard<std::mutex> lock(c->mutex);
    c->events.push_back(Event{nEvent, llValue, nReserved, pUserData});
    return 0;
}

} // namespace

RunResult RepairFile(const pellicor_char16 *pszSrc, const pellicor_char16 *pszDst, int32_t nLow, int32_t nHigh)
{
    // Declared before the job because the job is given raw pointers to it and its stream; it has
    // to outlive Pellicor_Uninit.
    Collector collector;
    PELLICOR_HANDLE h = Pellicor_Init(pszSrc, pszDst);
    if (!h)
        throw std::runtime_error("Pellicor_Init failed");
    PellicorExtSettings settings;
    PellicorExt_DefaultSettings(&settings);
    settings.pfnDiagnostic = &WriteLineToStream;
    settings.pDiagnosticContext = collector.diag.Get();
    PellicorExt_Configure(h, &settings);
    // Equal or reversed bounds, such as the default 0 and 0, set no range and leave the job's own
    // in place.
    if (nLow < nHigh)
        SetProcPercRange(h, nLow, nHigh);
    SetCallback(h, &Collect, &collector);
    const int32_t nRetCode = RunToEnd(h);
    // Both results are read before Pellicor_Uninit, after which the handle must not be used.
    const int32_t nProgress = GetProcPercValue(h);
    Pellicor_Uninit(h);
    return collector.Result(nRetCode, nProgress);
}

RunResult RepairFile(const fs::path &src, const fs::path &dst, int32_t nLow, int32_t nHigh)
{
    return RepairFile(ToLibraryPath(src).c_str(), ToLibraryPath(dst).c_str(), nLow, nHigh);
}

RunResult RunJobToEnd(CVOBFileRepair &job, PellicorExtSettings settings)
{
    Collector collector;
    settings.pfnDiagnostic = &WriteLineToStream;
    settings.pDiagnosticContext = collector.diag.Get();
    job.Configure(settings);
    job.SetCallback(&Collect, &collector);
    job.StartRun();
    WaitFor([&] { return !job.IsLive(); });
    job.Stop();
    // The caller's job outlives this function but the collector does not, so both pointers into it
    // are withdrawn before returning. The settings are a by-value copy, so the caller's stay
    // unchanged.
    settings.pfnDiagnostic = nullptr;
    job.Configure(settings);
    job.SetCallback(nullptr, nullptr);
    return collector.Result(job.GetRetCodeLocked(), job.GetProgress());
}

std::string CodeName(int32_t nCode)
{
    return PellicorRetCodeName(nCode);
}

} // namespace test
} // namespace pellicor

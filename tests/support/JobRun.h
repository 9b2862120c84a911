/* SPDX-License-Identifier: Zlib */
// Running jobs to their end, for every test program: a job's handle through
// the exported functions, a new job for two paths with what its run showed,
// or a job object a test made (a subclass that fails or holds on purpose).
#ifndef PELLICOR_TESTS_JOBRUN_H
#define PELLICOR_TESTS_JOBRUN_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "api/PellicorExt.h"
#include "pellicor.h"
#include "repair/VOBFileRepair.h"

namespace pellicor {
namespace test {

// What a callback saw.
struct Event {
    uint32_t nEvent;
    int64_t llValue;
    uint32_t nReserved;
    void *pUserData;
};

// What one whole run showed.
struct RunResult {
    int32_t nRetCode = 0;
    int32_t nProgress = 0; // the polled value once the run has ended
    std::vector<Event> events;
    std::string diagnostics; // every line the job printed, in order

    // How many of the events were of this kind.
    size_t Count(uint32_t nEvent) const;
};

// Spins, sleeping briefly, until the condition holds; ctest's time-out ends
// a test that never gets there.
template <typename Condition> void WaitFor(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The default settings with the job's diagnostic lines silenced.
PellicorExtSettings QuietSettings();
// A diagnostic sink that writes each line to the stream pStream.
void WriteLineToStream(void *pStream, const char *pszLine);

// A new job through Pellicor_Init whose diagnostic lines go nowhere; NULL
// when the library refuses it.
PELLICOR_HANDLE NewQuietJob(const fs::path &src, const fs::path &dst);

// Blocks until the job's worker has ended by itself (no stop is requested).
void WaitUntilRunEnds(PELLICOR_HANDLE hJob);
// Ends a run that was started: waits until it ends by itself, then stops
// the job so that its files are closed; the run's result code.
int32_t FinishRun(PELLICOR_HANDLE hJob);
// StartRepair, then FinishRun.
int32_t RunToEnd(PELLICOR_HANDLE hJob);

// Runs src -> dst to the end on a new job made by Pellicor_Init, with the
// default range unless low < high is given, and collects the events and the
// diagnostic lines. NULL paths are passed on as they are.
RunResult RepairFile(const pellicor_char16 *pszSrc, const pellicor_char16 *pszDst, int32_t nLow = 0, int32_t nHigh = 0);
RunResult RepairFile(const fs::path &src, const fs::path &dst, int32_t nLow = 0, int32_t nHigh = 0);

// Runs the job object to its end on its worker (StartRun, wait, Stop), with
// the same collection, configured with settings but for their diagnostic
// sink; its sink and callback are cleared afterwards.
RunResult RunJobToEnd(CVOBFileRepair &job, PellicorExtSettings settings = QuietSettings());

// A result code's name, for comparisons whose failure should say it.
std::string CodeName(int32_t nCode);

} // namespace test
} // namespace pellicor

#endif

// Small steps that most job tests share: one whole run, a clean source on
// disk, a target that a failed run must leave as it was.
#ifndef PELLICOR_TESTS_JOB_JOBRUNS_H
#define PELLICOR_TESTS_JOB_JOBRUNS_H

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

#include "PackBuilder.h"
#include "TestFiles.h"
#include "pellicor.h"

namespace pellicor {
namespace test {

// Starts the job, waits until its worker ends by itself, then stops it so
// that its files are closed; the result code of that run.
inline int32_t RunToEnd(PELLICOR_HANDLE hJob)
{
    StartRepair(hJob);
    WaitUntilRunEnds(hJob);
    StopRepair(hJob);
    return GetRetCode(hJob);
}

inline Bytes WriteCleanSource(const fs::path &path, int nPacks)
{
    Bytes bytes = CleanStream(nPacks);
    WriteBytes(path, bytes);
    return bytes;
}

// What a target held before a run that must not touch it: not a multiple
// of a pack, so that no run could have written it.
inline Bytes PriorTarget()
{
    return Bytes{'o', 'l', 'd', ' ', 't', 'a', 'r', 'g', 'e', 't', '\n'};
}

inline bool Exists(const fs::path &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// Spins, sleeping briefly, until the condition holds; ctest's time-out ends
// a test that never gets there.
template <typename Condition> void WaitFor(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

inline std::string CodeName(int32_t nCode)
{
    return PellicorRetCodeName(nCode);
}

} // namespace test
} // namespace pellicor

#endif

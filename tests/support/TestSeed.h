/* SPDX-License-Identifier: Zlib */
// Where randomised tests draw from and how many rounds they run. The seed
// is PELLICOR_TEST_SEED when that is set, else fresh for each run of a test
// program; a test that draws from it and fails prints the setting that
// replays its choices.
#ifndef PELLICOR_TESTS_TESTSEED_H
#define PELLICOR_TESTS_TESTSEED_H

#include <cstdint>

namespace pellicor {
namespace test {

// The seed of this run of the test program; the same for every test in it,
// so that one setting replays any of them, alone or with the others. The
// first call in each test prints it, so that even a run that crashes or
// times out shows it.
uint64_t TestSeed();

// Fewer rounds where every step costs more: sanitizers, Wine.
int ScaledCount(int nNative, int nSanitized, int nWine);

// Makes the test program print, after each failed test that called
// TestSeed, the setting that replays it. The test programs' main calls it.
void ReportSeedsOfFailedTests();

} // namespace test
} // namespace pellicor

#endif

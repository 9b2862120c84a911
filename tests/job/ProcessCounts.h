/* SPDX-License-Identifier: Zlib */
// What the process holds right now, for tests that look for leaks.
#ifndef PELLICOR_TESTS_JOB_PROCESSCOUNTS_H
#define PELLICOR_TESTS_JOB_PROCESSCOUNTS_H

namespace pellicor {
namespace test {

// Threads of this process; -1 when the platform cannot tell.
int CountThreads();
// Open file descriptors on POSIX, kernel handles on Windows; -1 when the
// platform cannot tell.
int CountOpenHandles();

} // namespace test
} // namespace pellicor

#endif

/* SPDX-License-Identifier: Zlib */
// Windows makes no copy of a running process: the child of RunIsolated is
// the program started again with ISOLATED_CHILD_ARGUMENT alone, and told
// the job, the path and the number on its standard input. The program's
// entry hands such a start to ServeIsolatedJob before anything else.
#ifndef PELLICOR_DISC_PLATFORM_WIN32_ISOLATEDCHILD_H
#define PELLICOR_DISC_PLATFORM_WIN32_ISOLATEDCHILD_H

namespace pellicor {
namespace disc {

// Not an option anyone types: the one argument of a child.
extern const wchar_t ISOLATED_CHILD_ARGUMENT[];

// Reads the request, runs the job with its answer going to the standard
// output, and returns the exit status: 0 when the job returned true.
int ServeIsolatedJob();

} // namespace disc
} // namespace pellicor

#endif

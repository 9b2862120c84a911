/* SPDX-License-Identifier: Zlib */
// What a whole repair should give, and the checks that compare a run's
// target with it.
#ifndef PELLICOR_TESTS_FAULTS_REPAIRREFERENCE_H
#define PELLICOR_TESTS_FAULTS_REPAIRREFERENCE_H

#include <gtest/gtest.h>

#include <cstdint>

#include "JobRun.h"
#include "PackBuilder.h"
#include "TestFiles.h"

namespace pellicor {
namespace test {

// The target of an undisturbed repair of src, made by the library itself.
Bytes FullRepair(const fs::path &src);

// The bytes of path, or nothing when there is no such file.
Bytes ReadIfExists(const fs::path &path);

// Success when target is the start of full, cut after a whole pack; with
// bPartialTail a cut anywhere (what a refused write leaves) passes too.
::testing::AssertionResult IsPrefixOf(const Bytes &target, const Bytes &full, bool bPartialTail = false);

// copies times the real stream, back to back, into one file of dir.
fs::path ConcatStream(const fs::path &stream, int copies, const fs::path &out);

} // namespace test
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
// The main of every test program: GoogleTest's, and a report of the seed
// that replays a failed randomised test.
#include <gtest/gtest.h>

#include "TestSeed.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pellicor::test::ReportSeedsOfFailedTests();
    return RUN_ALL_TESTS();
}

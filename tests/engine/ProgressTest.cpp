// SPDX-License-Identifier: Zlib
// The progress computation on a job object whose range and source size a
// test sets directly, and the polled value it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "pellicor.h"
#include "repair/VOBFileRepair.h"

using namespace pellicor;

namespace {

class ProgressProbe : public CVOBFileRepair {
public:
    ProgressProbe() : CVOBFileRepair(nullptr, nullptr) {}
    int32_t At(int32_t nLow, int32_t nHigh, int64_t llSize, int64_t llOffset)
    {
        m_nRangeLow.store(nLow);
        m_nRangeHigh.store(nHigh);
        m_run.m_stats.m_llSrcSize.store(llSize);
        return UpdateProgress(llOffset);
    }
};

TEST(UpdateProgress, Table)
{
    const struct {
        int32_t nLow, nHigh;
        int64_t llSize, llOffset;
        int32_t nWant;
    } kCases[] = {
        {0, 100, 1000000, 333333, 33},
        {10, 20, 4096, 2048, 15},
        {-100, 0, 3, 1, -66}, // -200 / 3 truncates toward zero
        {0, 100, 1000000, 0, 0},
        {7, 93, 5000, 0, 7},
        {7, 93, 5000, 5000, 93},
        {-50, 250, 204800, 200704, 244},
        {0, 1000000, 512000, 2048, 4000},
        // A size of 0 gives the low end instead of dividing by it.
        {0, 100, 0, 0, 0},
        {12, 100, 0, 4096, 12},
        {-3, 100, -1, 10, -3},
        // Products beyond 32 bits: 2^31 - 1 at a 4 GB offset of an 8 GB source.
        {0, 2147483647, int64_t(1) << 33, int64_t(1) << 32, 1073741823},
    };
    ProgressProbe probe;
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nLow << ".." << c.nHigh << " size " << c.llSize << " at " << c.llOffset);
        EXPECT_EQ(probe.At(c.nLow, c.nHigh, c.llSize, c.llOffset), c.nWant);
        // Stored as well as returned: the polled value is the same, clamped
        // to 9999 from above.
        EXPECT_EQ(probe.GetProgress(), std::min(c.nWant, 9999));
    }
}

// The polled value is clamped from above; the stored one is not.
TEST(UpdateProgress, PolledValueClampedTo9999)
{
    ProgressProbe probe;
    EXPECT_EQ(probe.At(0, 20000, 100, 50), 10000);
    EXPECT_EQ(probe.GetProgress(), 9999);
    EXPECT_EQ(probe.At(0, 20000, 100, 49), 9800);
    EXPECT_EQ(probe.GetProgress(), 9800);
}

} // namespace

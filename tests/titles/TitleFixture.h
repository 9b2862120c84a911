/* SPDX-License-Identifier: Zlib */
// The whole-title fixtures made by tests/data/make-titles.sh: a DVD-Video
// folder (dvd/), its image (dvd.iso) and its main title as one file
// (title.vob).
#ifndef PELLICOR_TESTS_TITLES_TITLEFIXTURE_H
#define PELLICOR_TESTS_TITLES_TITLEFIXTURE_H

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "PellicorExt.h"
#include "TestFiles.h"

namespace pellicor {
namespace test {

// The fixture's folder; the test is skipped when it was not made.
inline fs::path TitlesDir()
{
    const char *psz = std::getenv("PELLICOR_TEST_TITLES");
    return psz && *psz ? fs::path(psz) : fs::path();
}

#define SKIP_WITHOUT_TITLES()                                                                                          \
    do {                                                                                                               \
        std::error_code ec;                                                                                            \
        if (TitlesDir().empty() || !fs::exists(TitlesDir() / "dvd.iso", ec))                                           \
            GTEST_SKIP() << "the whole-title fixtures were not made (make-titles.sh)";                                 \
    } while (0)

// Everything the operations read, in reads of nChunk bytes.
inline Bytes ReadAll(const PellicorExtSource &ops, uint32_t nChunk)
{
    Bytes v;
    const int64_t llSize = ops.pfnSize(ops.pContext);
    v.resize(size_t(llSize));
    for (int64_t ll = 0; ll < llSize;) {
        int nError = 0;
        const uint32_t n = ops.pfnReadAt(ops.pContext, v.data() + ll, nChunk, ll, &nError);
        EXPECT_EQ(nError, 0);
        if (n == 0)
            break;
        ll += n;
    }
    return v;
}

// Reads of random lengths at random offsets, some past the end, each
// giving what whole holds there.
template <typename Rng>
void ExpectRandomReadsMatch(const PellicorExtSource &ops, const Bytes &whole, Rng &rng, int nReads, uint32_t nMaxLen)
{
    for (int i = 0; i < nReads; ++i) {
        const int64_t llOffset = int64_t(rng() % (whole.size() + 5000));
        const uint32_t nLen = uint32_t(rng() % nMaxLen);
        Bytes got(nLen);
        int nError = -1;
        const uint32_t n = ops.pfnReadAt(ops.pContext, got.data(), nLen, llOffset, &nError);
        const int64_t llExpected = std::max<int64_t>(0, std::min<int64_t>(nLen, int64_t(whole.size()) - llOffset));
        ASSERT_EQ(int64_t(n), llExpected) << "at " << llOffset << " for " << nLen;
        EXPECT_EQ(nError, 0);
        EXPECT_TRUE(
            std::equal(got.begin(), got.begin() + n, whole.begin() + std::min<int64_t>(llOffset, whole.size())));
    }
}

} // namespace test
} // namespace pellicor

#endif

// SPDX-License-Identifier: Zlib
#include "TestSeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace pellicor {
namespace test {

namespace {

// Whether the running test has asked for the seed.
std::atomic<bool> g_bDrawn{false};

// random_device alone is not to be trusted on every run-time (some have
// made it a fixed sequence), so the clock goes in too.
uint64_t FreshSeed()
{
    std::random_device rd;
    const uint64_t nTicks = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return (uint64_t(rd()) << 32 | rd()) ^ nTicks;
}

uint64_t ProcessSeed()
{
    // A local static is initialised once, even with several threads, so the environment is read a
    // single time and later calls return the same seed.
    static const uint64_t nSeed = [] {
        const char *psz = std::getenv("PELLICOR_TEST_SEED");
        if (!psz || !*psz)
            return FreshSeed();
        char *pEnd = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good seed.
        errno = 0;
        const unsigned long long n = std::strtoull(psz, &pEnd, 10);
        // "12x" stops at the x, and 18446744073709551616, which is 2^64, gives ERANGE; both end
        // the program rather than run with another seed than the one asked for.
        if (*pEnd != '\0' || errno == ERANGE) {
            std::fprintf(stderr, "PELLICOR_TEST_SEED=%s is not a decimal number below 2^64\n", psz);
            std::exit(2);
        }
        return uint64_t(n);
    }();
    return nSeed;
}

std::string Setting()
{
    return "PELLICOR_TEST_SEED=" + std::to_string(ProcessSeed());
}

class SeedReport : public ::testing::EmptyTestEventListener {
    // Cleared for each test, so that the first TestSeed call in the next one prints again and a
    // failure without random choices prints no setting.
    void OnTestStart(const ::testing::TestInfo &) override { g_bDrawn.store(false); }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        if (!g_bDrawn.load() || !info.result()->Failed())
            return;
        std::printf("%s.%s failed with random choices from %s: set it to replay them\n", info.test_suite_name(),
                    info.name(), Setting().c_str());
        std::fflush(stdout);
    }
};

} // namespace

uint64_t TestSeed()
{
    // exchange returns the old value, so one caller prints even if several threads of a test ask
    // at once.
    if (!g_bDrawn.exchange(true)) {
        std::printf("random choices from %s\n", Setting().c_str());
        std::fflush(stdout);
    }
    return ProcessSeed();
}

int ScaledCount(int nNative, int nSanitized, int nWine)
{
#if defined(_WIN32)
    (void)nNative;
    (void)nSanitized;
    // Every Windows build takes this count, since _WIN32 is tested before the sanitizers.
    return nWine;
#elif defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    (void)nNative;
    (void)nWine;
    return nSanitized;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
    (void)nNative;
    (void)nWine;
    // The __has_feature call has its own nested #if because a preprocessor without it could not
    // parse the call in the #elif.
    return nSanitized;
#else
    (void)nSanitized;
    (void)nWine;
    return nNative;
#endif
#else
    (void)nSanitized;
    (void)nWine;
    return nNative;
#endif
}

void ReportSeedsOfFailedTests()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeedReport);
}

} // namespace test
} // namespace pellicor

#include "core/fast_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
// One full pass over the table, in the order the entries are handed out.
std::vector<int32_t> TakeOnePass()
{
    std::vector<int32_t> values(kFastRandomTableSize);
    for (int32_t& value : values)
        value = FastRandomNext();
    return values;
}
} // namespace

TEST(FastRandomDeathTest, FirstUseWithoutInitFillsTheTable)
{
    // A fresh process, so the table is certainly still empty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int32_t value = FastRandomNext();
            std::exit(value >= 0 && value <= kFastRandomMax ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FastRandomDeathTest, TwoThreadsTakingTheFirstValueAtOnceFillTheTableOnce)
{
    // A fresh process; the thread sanitizer's run reports two fills racing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int32_t values[4] = {};
            std::vector<std::thread> threads;
            for (int32_t& value : values)
                threads.emplace_back([&value] { value = FastRandomNext(); });
            for (std::thread& thread : threads)
                thread.join();
            std::exit(std::all_of(std::begin(values), std::end(values),
                                  [](int32_t v) { return v >= 0 && v <= kFastRandomMax; })
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FastRandom, HandsOutEveryEntryOnceThenStartsOver)
{
    FastRandomInit();
    const std::vector<int32_t> first = TakeOnePass();
    EXPECT_TRUE(
        std::all_of(first.begin(), first.end(), [](int32_t v) { return v >= 0 && v <= kFastRandomMax; }));

    // The second pass repeats the first entry for entry: the last entry is used and the wrap lands on entry
    // 0.
    const std::vector<int32_t> second = TakeOnePass();
    EXPECT_EQ(first, second);

    // A real fill uses the whole 15-bit range.
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), kFastRandomMax);
}

TEST(FastRandom, RangeScalesEachEntryAndHitsBothEndsExactly)
{
    FastRandomInit();
    const std::vector<int32_t> entries = TakeOnePass();

    // The position is back at the first entry, so each draw below maps the recorded entry at the same index.
    // -3 + (0.1 - -3) is not exactly 0.1 in floating point, so this range exposes an inexact top end.
    const double a = -3.0;
    const double b = 0.1;
    for (const int32_t entry : entries)
    {
        const double value = FastRandomRange(a, b);
        if (entry == 0)
            ASSERT_EQ(value, a);
        else if (entry == kFastRandomMax)
            ASSERT_EQ(value, b);
        else
        {
            ASSERT_NEAR(value, a + entry / 32767.0 * (b - a), 1e-12) << "entry " << entry;
            ASSERT_GE(value, a);
            ASSERT_LE(value, b);
        }
    }

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(FastRandomRange(2.5, 2.5), 2.5);
}

TEST(FastRandom, ConcurrentCallersStayInsideTheTable)
{
    FastRandomInit();
    constexpr int kThreads = 4;
    // Enough draws that every thread crosses the wrap point many times.
    constexpr int kDrawsPerThread = 3 * kFastRandomTableSize / 2;
    std::vector<int> outOfRange(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &outOfRange]
            {
                for (int i = 0; i < kDrawsPerThread; ++i)
                {
                    const int32_t value = FastRandomNext();
                    if (value < 0 || value > kFastRandomMax)
                        ++outOfRange[t];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(outOfRange[t], 0) << "thread " << t;
}

TEST(FastRandomTest, RandomFloatIsTheNextEntryOverItsMaximum)
{
    FastRandomInit();
    for (int i = 0; i < 1000; ++i)
    {
        const float value = RandomFloat();
        ASSERT_GE(value, 0.f);
        ASSERT_LE(value, 1.f);
    }
    // Restarting the table hands out the same entries again.
    FastRandomInit();
    const int32_t first = FastRandomNext();
    for (int32_t i = 1; i < kFastRandomTableSize; ++i)
        FastRandomNext();
    EXPECT_EQ(RandomFloat(), static_cast<float>(first) / 32767.f);
}

TEST(FastRandom, ASeededFillRepeatsItsValuesAndAnotherSeedDiffers)
{
    FastRandomSeed(7);
    std::vector<int32_t> first(64);
    for (int32_t& value : first)
        value = FastRandomNext();
    FastRandomNext();
    FastRandomSeed(7);
    std::vector<int32_t> again(64);
    for (int32_t& value : again)
        value = FastRandomNext();
    EXPECT_EQ(first, again);
    FastRandomSeed(8);
    std::vector<int32_t> other(64);
    for (int32_t& value : other)
        value = FastRandomNext();
    EXPECT_NE(first, other);
}

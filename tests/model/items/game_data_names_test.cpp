/*
 * Checks name lookups at and just past the ends of their tables, level titles around their limits,
 * and a periodic timer driven by setting the global GameClock. Other code in the process shares
 * that clock, so the timer test saves it first and puts it back at the end.
 */
#include "core/process_values.h"
#include "model/items/game_data_names.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GameDataNamesTest, NameTables)
{
    EXPECT_EQ(CharacterClassName(0), "No Class");
    EXPECT_EQ(CharacterClassName(8), "Ranger");
    EXPECT_EQ(CharacterClassName(9), "Undefined");
    EXPECT_EQ(CharacterClassName(-1), "Undefined");
    EXPECT_STREQ(DamageTypeName(9), "Transference(h)");
    EXPECT_STREQ(DamageTypeName(10), "Unknown");
    EXPECT_STREQ(DamageTypeName(-1), "Unknown");
    EXPECT_STREQ(ShipSizeClassName(3), "Heavy Fighter or Support Freighter");
    EXPECT_STREQ(ShipSizeClassName(10), "Automated");
    // Class and damage names answer a bad index with a fallback text, but this lookup throws.
    // Catching the exception by hand lets the test compare its text too.
    for (int32_t bad : {11, -1})
    {
        try
        {
            ShipSizeClassName(bad);
            ADD_FAILURE() << bad;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "Illegal Class in item");
        }
    }
    EXPECT_EQ(UnnamedText, "Unnamed");
}

TEST(GameDataNamesTest, LevelTitles)
{
    // 9000.9999 is still "Demigod" and 9001 starts the next title. 0.5, -3 and NAN, for which
    // every ordered comparison is false, get the lowest title.
    struct
    {
        double level;
        const char* title;
    } cases[] = {{0.5, "Pathetic"},    {1, "Poor"},
                 {100, "Decent"},      {1000, "Ferocious"},
                 {8900, "Divine"},     {9000, "Demigod"},
                 {9000.5, "Demigod"},  {9000.9999, "Demigod"},
                 {9001, "Over 9000!"}, {9999.99, "Over 9000!"},
                 {10000, "zado-like"}, {-3, "Pathetic"},
                 {NAN, "Pathetic"}};
    for (auto c : cases)
        EXPECT_EQ(FormatLevelNumber(c.level), c.title) << c.level;
    EXPECT_EQ(FormatLevelNumber(int32_t{100}), "Decent");
}

TEST(GameDataNamesTest, PeriodicTimer)
{
    const int64_t savedClock = GameClock;
    PeriodicTimer timer{.period = 1000, .paused = false, .last = 5000, .started = true};
    // At 7500, 2500 have passed since 5000: two whole periods. The timer moves to 7000, not 7500,
    // so the odd 500 still count and 8000 completes the next period.
    struct
    {
        int64_t clock;
        int32_t periods;
        int64_t last;
    } steps[] = {{7500, 2, 7000}, {7999, 0, 7000}, {8000, 1, 8000}};
    for (auto step : steps)
    {
        GameClock = step.clock;
        EXPECT_EQ(timer.Elapsed(), step.periods) << step.clock;
        EXPECT_EQ(timer.last, step.last);
    }

    // Two periods lie between 5000 and 7000, yet one call answers 1 and leaves the other for the
    // next call.
    timer.last = 5000;
    GameClock = 7000;
    EXPECT_EQ(timer.Elapsed(), 1) << "an excess of exactly one period is not divided";
    EXPECT_EQ(timer.last, 6000);
    EXPECT_EQ(timer.Elapsed(), 1);

    // A last time of 0 is a special case: the 7000 passed count as one period, and the timer jumps
    // straight to the clock.
    timer.last = 0;
    EXPECT_EQ(timer.Elapsed(), 1);
    EXPECT_EQ(timer.last, 7000);
    EXPECT_EQ(timer.Elapsed(), 0);
    timer.paused = true;
    // 83 periods after 7000, but a paused timer reports none.
    GameClock = 90000;
    EXPECT_EQ(timer.Elapsed(), 0);
    EXPECT_EQ(PeriodicTimer{}.Elapsed(), 0) << "never started";
    GameClock = savedClock;
}

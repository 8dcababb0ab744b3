// The lag killer: its levels from measured frame and logic rates within the limits, the reduction rule
// per type, and lagkiller.xml (exact floats; a broken file keeps the defaults).
#include "logic/lag_killer/lag_killer_manager.h"

#include "game/lag_killer.h"

#include "services/game_state.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "support/killed_at_file_step.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// The detail settings and the lag killer state are globals shared by the process. SetUp saves both
// and resets only LagKiller; TearDown puts both back and also clears the login state, which the
// reduction test changes.
class LagKillerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedDetail_ = DetailSettings;
        savedLag_ = LagKiller;
        LagKiller = LagKillerState{};
    }
    void TearDown() override
    {
        DetailSettings = savedDetail_;
        LagKiller = savedLag_;
        LoginState = kLoginStateDisconnected;
    }

    // One measured second with the given drawn frames and logic frames.
    void Second(LagKillerManager& manager, int32_t drawn, int32_t logic)
    {
        // The counts act as rates because the clock moves by exactly 1000 ms per call: 10 drawn
        // and 60 logic frames are measured as 10 and 60 per second.
        for (int32_t i = 0; i < drawn; ++i)
            MeasureRenderFps(true);
        MeasureRenderFps(false);
        now_ += 1000;
        logicFrames_ += logic;
        manager.Update(now_, logicFrames_);
    }

    TempFolder folder_;
    int64_t now_ = 10000;
    int32_t logicFrames_ = 0;
    DetailSettingsRecord savedDetail_;
    LagKillerState savedLag_;
};

} // namespace

TEST_F(LagKillerTest, LevelsFollowTheMeasuredRatesWithinTheLimitsAfterTheHoldOff)
{
    LagKillerManager manager(folder_.File(""));
    // The clock starts at 10000, so the hold-off ends at 11500, in the middle of the second
    // simulated second. Both slow seconds must leave the level at 0.
    LagKiller.measureAfter[1] = now_ + 1500;
    Second(manager, 5, 5);
    Second(manager, 5, 5);
    EXPECT_EQ(LagKiller.gpuLevel, 0) << "no measurement before the hold-off has passed";
    manager.Update(now_, logicFrames_); // the measurement starts here
    // Twelve rounds are more than the nine steps needed, so stopping at 9 shows the limit at work
    // and not a lack of time.
    for (int second = 0; second < 12; ++second)
        Second(manager, 10, 60); // slow drawing, fast logic
    EXPECT_EQ(LagKiller.gpuLevel, 9) << "up to the frame-rate maximum";
    EXPECT_EQ(LagKiller.cpuLevel, 0);
    EXPECT_EQ(LagKiller.level, 9) << "one-level readers take the larger";
    EXPECT_EQ(DetailSettings.frameRateLevel, 9);
    // The limit is changed while the manager runs and takes effect without a reload. Of the five
    // rounds further down, two would bring the GPU level from 9 to 7 and the rest must not lower
    // it, while the CPU level climbs from 0 to 5.
    LagKiller.fpsMin = 7;
    Second(manager, 30, 30); // between the thresholds: no change
    EXPECT_EQ(LagKiller.gpuLevel, 9);
    for (int second = 0; second < 5; ++second)
        Second(manager, 60, 10);
    EXPECT_EQ(LagKiller.gpuLevel, 7) << "down to the frame-rate minimum";
    EXPECT_EQ(LagKiller.cpuLevel, 5);
    LagKiller.logicMax = 40; // past the top of the scale
    // Twenty more rounds could carry the CPU level from 5 to 25. It stops at 15 although logicMax
    // allows 40, so the scale has a top of its own.
    for (int second = 0; second < 20; ++second)
        Second(manager, 60, 10);
    EXPECT_EQ(LagKiller.cpuLevel, 15);
}

TEST_F(LagKillerTest, ReductionPerTypeFromItsOverrideOrItsLevelRange)
{
    struct Case
    {
        const char* type;
        float override;
        float modifier;
        int16_t gpu;
        int16_t cpu;
        bool loggedIn;
        float reduction;
    };
    // Without an override the level is placed within the type's range: at GPU level 7 in [5, 10]
    // the result is (7 - 5) / (10 - 5) = 0.4, and level 12 is capped at 1. The rows set the other
    // level to a contrasting value, so reading the wrong one of the two would change the result.
    const Case cases[] = {
        {"billboard", 0.3f, 1.0f, 15, 15, false, 0.3f},  // an override holds even logged out
        {"billboard", -1.0f, 1.0f, 15, 15, false, 0.0f}, // logged out: full detail
        {"billboard", -1.0f, 1.0f, 5, 15, true, 0.0f},   // [5, 10] on the GPU level
        {"billboard", -1.0f, 1.0f, 7, 0, true, 0.4f},
        {"billboard", -1.0f, 1.0f, 12, 0, true, 1.0f},
        {"billboard", -1.0f, 2.0f, 9, 0, true, 0.0f},    // e = 5 + trunc(1 * 5) = 10
        {"billboard", -1.0f, 2.0f, 10, 0, true, 0.0f},   // up to e inclusive, even at c
        {"billboard", -1.0f, 2.0f, 11, 0, true, 2.0f},
        {"rmbg", -1.0f, 1.5f, 15, 6, true, 0.0f},        // [4, 7] on the CPU level, e = 6
        {"rmbg", -1.0f, 1.5f, 0, 7, true, 1.5f},
        {"renderfull", -1.0f, 1.0f, 15, 15, true, 0.0f}, // only an override sets it
    };
    for (const Case& c : cases)
    {
        const int32_t type = LagKillerTypeIndex(c.type);
        ASSERT_GE(type, 0) << c.type;
        // A negative override stands for none, which is also the default in
        // DetailSettings.factors. It has to be set for each row, or the 0.3 of the first row would
        // still apply to the later billboard rows.
        SetLagKillerOverride(type, c.override);
        DetailSettings.weights[type] = c.modifier;
        LagKiller.gpuLevel = c.gpu;
        LagKiller.cpuLevel = c.cpu;
        LoginState = c.loggedIn ? kLoginStateInGame : kLoginStateDisconnected;
        EXPECT_FLOAT_EQ(LagKillerReduction(type), c.reduction) << c.type << " " << c.gpu << "/" << c.cpu;
    }
    EXPECT_EQ(LagKillerTypeIndex("gpureduce"), 0);
    EXPECT_EQ(LagKillerTypeIndex("noplayerdata"), 26);
    EXPECT_EQ(LagKillerTypeIndex("nosuch"), -1);
    // The last valid index is 26, so 27 lies just past the table and must give no reduction
    // instead of reading beyond it.
    EXPECT_FLOAT_EQ(LagKillerReduction(27), 0.0f);
}

TEST_F(LagKillerTest, FileKeepsLimitsOverridesAndModifiersExactly)
{
    const std::string folder = folder_.File("");
    LagKiller.fpsMin = 2;
    LagKiller.logicMax = 11;
    DetailSettings.factors[14] = 0.1f;
    DetailSettings.factors[26] = 1.2345679f;
    DetailSettings.weights[3] = 3.3333333f;
    ASSERT_TRUE(LagKillerManager(folder).Save());
    const DetailSettingsRecord written = DetailSettings;
    DetailSettings = DetailSettingsRecord{};
    LagKiller = LagKillerState{};
    // Constructing a manager loads the file. The globals were reset just before, so the values
    // checked below can only have come from disk.
    LagKillerManager reader(folder);
    EXPECT_EQ(LagKiller.fpsMin, 2);
    EXPECT_EQ(LagKiller.logicMax, 11);
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
    {
        // Compares with EXPECT_EQ and not EXPECT_FLOAT_EQ on purpose: 0.1f and 1.2345679f must
        // survive the trip through text without losing a bit.
        EXPECT_EQ(DetailSettings.factors[i], written.factors[i]) << i;
        EXPECT_EQ(DetailSettings.weights[i], written.weights[i]) << i;
    }

    // Broken lists keep what was there; other values still load.
    std::ofstream(folder + "lagkiller.xml") << R"(<Lagkiller lkgu="4" LKC="1,2,x" MOD="1,2"/>)";
    LogCapture log;
    DetailSettings = DetailSettingsRecord{};
    EXPECT_TRUE(reader.LoadConfig());
    EXPECT_EQ(LagKiller.fpsMax, 4);
    // The list began with a valid 1, so a reader that stored items as it went would leave 1 here.
    // Each of the two broken lists adds one warning.
    EXPECT_EQ(DetailSettings.factors[0], -1.0f);
    EXPECT_EQ(DetailSettings.weights[0], 1.0f);
    EXPECT_EQ(log.Warnings().size(), 2u);
    std::ofstream(folder + "lagkiller.xml") << "<other/>";
    EXPECT_FALSE(reader.LoadConfig());
}

TEST_F(LagKillerTest, LeavingTheGameWritesTheFileWholeOrNotAtAll)
{
    const std::string folder = folder_.File("");
    LagKillerManager manager(folder);
    LagKiller.fpsMin = 7;
    manager.OnLogicEvent(kLogicEventServerGreeting);
    EXPECT_FALSE(std::filesystem::exists(folder + "lagkiller.xml"));
    for (const int32_t leaving : {kLogicEventBackToLogin, kLogicEventExit})
    {
        // Removing the file first makes each leaving event prove its own write; otherwise the
        // second event would pass on the file left by the first.
        std::filesystem::remove(folder + "lagkiller.xml");
        manager.OnLogicEvent(leaving);
        EXPECT_NE(ReadFile(folder + "lagkiller.xml").find(R"(lkgl="7")"), std::string::npos) << leaving;
    }

    // Killed while writing: the file written before stays whole.
    LagKiller.fpsMin = 9;
    ASSERT_TRUE(RunKilledAtFileStep(FileReplaceStep::HalfWritten, [&] { manager.Save(); }));
    // Clears the state in memory, which still holds the unsaved 9, so that the 7 checked below has
    // to come from the file.
    LagKiller = LagKillerState{};
    EXPECT_TRUE(manager.LoadConfig());
    EXPECT_EQ(LagKiller.fpsMin, 7);
}

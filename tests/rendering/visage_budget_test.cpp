// The per-type visage budget of a drawn frame.
#include "core/process_values.h"
#include "rendering/visage_budget.h"

#include <gtest/gtest.h>

namespace
{

constexpr int32_t kShip = 4;
constexpr int32_t kPlanet = 1;

// How many of `asks` asks for the type the budget grants in one frame.
int32_t Granted(int32_t sobType, bool force, int32_t asks)
{
    int32_t granted = 0;
    for (int32_t ask = 0; ask < asks; ++ask)
        granted += rendering::AllowVisage(sobType, force) ? 1 : 0;
    return granted;
}

// RenderFrameCounter is process-wide, so the fixture moves it on before a test and puts it back
// after. With a saved value of 7 a test runs in frames 8 and 9, the counter returns to 7, and the
// next test starts at 8, which differs from the 9 of the last ask.
class VisageBudget : public ::testing::Test
{
protected:
    void SetUp() override { NextFrame(); }
    void TearDown() override { RenderFrameCounter = savedFrame_; }
    static void NextFrame() { ++RenderFrameCounter; }

    // Read when the fixture is constructed, before SetUp moves the counter on.
    int32_t savedFrame_ = RenderFrameCounter;
};

TEST_F(VisageBudget, EachTypeHasItsShareOfAFrameAndANewFrameGivesItAgain)
{
    EXPECT_EQ(Granted(kShip, false, 10), rendering::kVisagesPerTypeAndFrame);
    EXPECT_FALSE(rendering::AllowVisage(kShip, false)) << "spent for the frame";
    EXPECT_EQ(Granted(kPlanet, false, 10), rendering::kVisagesPerTypeAndFrame) << "another type's share";
    NextFrame();
    EXPECT_EQ(Granted(kShip, false, 10), rendering::kVisagesPerTypeAndFrame);
}

TEST_F(VisageBudget, ForcedBuildsShareOneAllowanceOfAllTypesBesideTheTypesShares)
{
    EXPECT_EQ(Granted(kShip, true, 10), 10);
    // The ten forced ship builds came off the same allowance, so the planet gets only the
    // remainder.
    EXPECT_EQ(Granted(kPlanet, true, 10), rendering::kForcedVisagesPerFrame - 10);
    EXPECT_EQ(Granted(kShip, false, 10), rendering::kVisagesPerTypeAndFrame) << "the type's own share is untouched";
    NextFrame();
    // A hundred asks go well past the allowance, so the count is the whole of it, now for one type
    // alone.
    EXPECT_EQ(Granted(kPlanet, true, 100), rendering::kForcedVisagesPerFrame);
}

} // namespace

// The ship's statistics and buffs through the dispatcher into the statistics and active tweaks windows.
#include "core/process_values.h"
#include "messages/recording_managers.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sends hand-built statistics and buff messages through the dispatcher and compares the calls that
// arrive at the recording windows, as lines of text, with the expected ones. WireBytes lays out a
// payload in wire order, the harness dispatches it under its type number, and the recording
// managers note what they are given. TakeCalls hands over the calls made since the last take, so a
// check covers just the dispatches before it. The buff test also depends on the process-wide
// GameClock.
constexpr uint8_t kShipStats = 159;
constexpr uint8_t kBuffs = 160;
constexpr uint8_t kBuffedStats = 161;

class ShipStatsTest : public testing::Test
{
protected:
    // GameClock outlives the fixture, so without this reset a later test would start at the 100000
    // that the buff test sets.
    ~ShipStatsTest() override { GameClock = 0; }
    MessageHarness harness_;
};
} // namespace

TEST_F(ShipStatsTest, StatisticsKeepTheFirstValueOfARepeatedId)
{
    harness_.AddManager<RecordingShipInfoManager>(managers::ShipInfoManager::kName);
    // Two doubles and a count, then pairs of id and value. Id 7 comes twice, with 1.5 and 9, and
    // 1.5 stays. The window gets the ids in ascending signed order, -2 before 7, not in the order
    // sent.
    const std::vector<uint8_t> stats =
        WireBytes().F64(0.25).F64(0.5).I32(3).I32(7).F32(1.5f).I32(-2).F32(3.0f).I32(7).F32(9.0f);
    harness_.Dispatch(kShipStats, stats);
    // Id and value pairs come first, then named lists with a count of their own. The second
    // "speed" list is dropped whole, so its 8 is not appended to 1.5 and -0.25. "armor" has count
    // 0 and is still listed, with no values after its name.
    const std::vector<uint8_t> buffed = WireBytes()
                                            .I32(2)
                                            .I32(4)
                                            .F32(2.0f)
                                            .I32(4)
                                            .F32(5.0f)
                                            .I32(3)
                                            .Str("speed")
                                            .I32(2)
                                            .F32(1.5f)
                                            .F32(-0.25f)
                                            .Str("armor")
                                            .I32(0)
                                            .Str("speed")
                                            .I32(1)
                                            .F32(8.0f);
    harness_.Dispatch(kBuffedStats, buffed);
    EXPECT_EQ(harness_.TakeCalls(), (std::vector<std::string>{
                                        "ShipInfoManager::SetShipStats 0.25 0.5 -2:3 7:1.5",
                                        "ShipInfoManager::SetBuffedStats 4:2",
                                        "ShipInfoManager::SetBuffedStatLists armor: speed:1.5,-0.25",
                                    }));
    // Counts of 0 or less list nothing.
    harness_.Dispatch(kShipStats, WireBytes().F64(0).F64(0).I32(-1));
    harness_.Dispatch(kBuffedStats, WireBytes().I32(0).I32(-5));
    // Empty sets are still handed over, so the windows are called with nothing rather than not
    // called.
    EXPECT_EQ(harness_.TakeCalls(), (std::vector<std::string>{"ShipInfoManager::SetShipStats 0 0",
                                                              "ShipInfoManager::SetBuffedStats",
                                                              "ShipInfoManager::SetBuffedStatLists"}));
    EXPECT_EQ(harness_.CutsNotRefused(kShipStats, stats), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kBuffedStats, buffed), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty()) << "a cut message reaches no window";
}

TEST_F(ShipStatsTest, BuffsExpireByTheClockAtReadingInSignedIdOrderAndTheLaterEntryWins)
{
    harness_.AddManager<RecordingShipInfoManager>(managers::ShipInfoManager::kName);
    harness_.AddManager<RecordingTweakManager>(managers::TweakManager::kName);
    // Must be set before the dispatch: the expiry is the clock at reading plus the duration sent.
    GameClock = 100000;
    // An entry is an id byte, a float, a byte and a duration. A positive duration becomes an end
    // time, 100000 + 2000 = 102000 for the entry that wins id 5, while 0 and -3 both come out as
    // -1.
    const std::vector<uint8_t> buffs = WireBytes()
                                           .I32(4)
                                           .U8(5)
                                           .F32(1.0f)
                                           .U8(1)
                                           .I32(5000)
                                           .U8(200)
                                           .F32(2.0f)
                                           .U8(0)
                                           .I32(0)
                                           .U8(127)
                                           .F32(3.0f)
                                           .U8(2)
                                           .I32(-3)
                                           .U8(5)
                                           .F32(4.0f)
                                           .U8(3)
                                           .I32(2000);
    harness_.Dispatch(kBuffs, buffs);
    // 200 is -56 as a signed byte: first. Id 5's second entry, read at 100000, expires 2 s later.
    const std::string listed = " 200:2:0:-1 5:4:3:102000 127:3:2:-1";
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{"ShipInfoManager::SetBuffs" + listed,
                                        "TweakManager::SetTweaks" + listed, "TweakManager::RefreshTweaks"}));
    // Each window alone still gets its part.
    harness_.Dispatch(kBuffs, WireBytes().I32(1).U8(9).F32(1.0f).U8(0).I32(5000));
    // The statistics window is called before the tweaks window, so its call is at the front;
    // 100000 + 5000 gives the expiry.
    EXPECT_EQ(harness_.TakeCalls().front(), "ShipInfoManager::SetBuffs 9:1:0:105000");
    EXPECT_EQ(harness_.CutsNotRefused(kBuffs, buffs), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(ShipStatsTest, WithoutTheWindowsNothingIsCalled)
{
    harness_.AddManager<RecordingTweakManager>(managers::TweakManager::kName);
    harness_.Dispatch(kShipStats, WireBytes().F64(0).F64(0).I32(0));
    harness_.Dispatch(kBuffedStats, WireBytes().I32(0).I32(0));
    harness_.Dispatch(kBuffs, WireBytes().I32(1).U8(9).F32(1.0f).U8(0).I32(0));
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{"TweakManager::SetTweaks 9:1:0:-1", "TweakManager::RefreshTweaks"}))
        << "the tweaks window does not need the statistics window";
}

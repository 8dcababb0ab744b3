// SC_contextsob, SC_event and SC_greetrequest through the dispatcher.
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/sob_payloads.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/bufio.h"
#include "support/log_capture.h"
#include "support/message_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// SetUp fills the world with a ship, a station, a player base and a wormhole through new-object
// messages, and the context messages then name them by id. What an object accepted is read from
// its fields, and what a handler left unread from the "too long" lines in the log. Tutorial events
// leave the message code through a hook, which the test installs halfway to compare both states.
constexpr uint8_t kEvent = 69;
constexpr uint8_t kGreetRequest = 73;
constexpr uint8_t kContextSob = 79;

class WorldContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::vector<uint8_t>& object : {ShipPayload(500, {}), StationPayload(600, {}),
                                                   UserBasePayload(601, {}), WormholePayload(700, {})})
            harness_.Dispatch(kNewSob, object);
        // A missing id makes at() throw and a wrong kind gives null. The fatal checks below then
        // keep the test bodies from running with null pointers.
        ship_ = dynamic_cast<Spaceship*>(sobs.at(500));
        station_ = dynamic_cast<SpaceBase*>(sobs.at(600));
        userBase_ = dynamic_cast<SpaceBase*>(sobs.at(601));
        ASSERT_NE(ship_, nullptr);
        ASSERT_NE(station_, nullptr);
        ASSERT_NE(userBase_, nullptr);
    }

    MessageHarness harness_;
    // Borrowed pointers: the objects belong to the world and the pointers hold only while they
    // stay in it.
    Spaceship* ship_ = nullptr;
    SpaceBase* station_ = nullptr;
    SpaceBase* userBase_ = nullptr;
};
} // namespace

TEST_F(WorldContextTest, AShipOrStationReadsItsContextAndNoOtherObjectTakesOne)
{
    LogCapture log;
    // The alias and the docking speed limit are taken as they are. The visibility bit, target
    // mode, context mode and context flag checked below come from the last two values, the byte 1
    // and the packed 0x1D.
    const std::vector<uint8_t> shipContext = WireBytes().I32(500).Str("Ace").F64(3.5).U8(1).I32(0x1D);
    harness_.Dispatch(kContextSob, shipContext);
    EXPECT_EQ(ship_->m_alias, "Ace");
    EXPECT_EQ(ship_->m_dockingSpeedLimit, 3.5);
    EXPECT_EQ(ship_->m_visibilityFlags & Spaceship::kAlwaysVisible, Spaceship::kAlwaysVisible);
    EXPECT_EQ(ship_->m_smallTargetMode, 1);
    EXPECT_EQ(ship_->m_contextMode, 3);
    EXPECT_EQ(ship_->m_contextFlag & 0x1, 0x1);
    // A station's context is a single flag byte, so the layout after the id depends on the kind of
    // object and the object has to be found first.
    const std::vector<uint8_t> stationContext = WireBytes().I32(600).U8(9);
    harness_.Dispatch(kContextSob, stationContext);
    EXPECT_EQ(station_->m_baseFlags, 9);

    // Not in view, not a ship or station, a player base: the context stays unread and changes nothing.
    const uint8_t userBaseFlags = userBase_->m_baseFlags;
    for (int32_t id : {404, 700, 601})
        harness_.Dispatch(kContextSob, WireBytes().I32(id).U8(9));
    EXPECT_EQ(log.Containing("SC_contextsob too long").size(), 3u);
    EXPECT_EQ(userBase_->m_baseFlags, userBaseFlags);
    // With nothing after the id there is nothing to refuse.
    harness_.Dispatch(kContextSob, WireBytes().I32(404));
    // The shorter search text would catch other log lines about this message as well; the count
    // stays at the three from the loop.
    EXPECT_EQ(log.Containing("SC_contextsob").size(), 3u);

    EXPECT_EQ(harness_.CutsNotRefused(kContextSob, shipContext), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kContextSob, stationContext), std::vector<size_t>{});
}

TEST_F(WorldContextTest, TutorialEventsAndGreetingsAreReadWhole)
{
    LogCapture log;
    // A 16-bit event id, two 32-bit values and a text, which the hook receives in the same order.
    const std::vector<uint8_t> event = WireBytes().I16(7).I32(-1).I32(2).Str("Docked");
    // Without the tutorial the event is read and dropped.
    harness_.Dispatch(kEvent, event);
    GetServerMessageHooks().recordTutorialEvent = [](int16_t id, int32_t a, int32_t b, const std::string& text)
    {
        MessageHarness::RecordCall("tutorial " + std::to_string(id) + " " + std::to_string(a) + " " +
                                   std::to_string(b) + " " + text);
    };
    harness_.Dispatch(kEvent, event);
    // One call for two dispatches: the first came before the hook was set and left no trace.
    EXPECT_EQ(harness_.Calls(), std::vector<std::string>{"tutorial 7 -1 2 Docked"});
    harness_.Dispatch(kGreetRequest, {1});
    EXPECT_TRUE(log.Containing("dropped").empty());

    // The recorded event has to go first, so that the check after the cuts starts from an empty
    // record.
    harness_.ClearCalls();
    EXPECT_EQ(harness_.CutsNotRefused(kEvent, event), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty()) << "a cut event is not recorded";
    EXPECT_EQ(harness_.CutsNotRefused(kGreetRequest, {1}), std::vector<size_t>{});
    // A greeting is one byte, so the second one stays unread.
    harness_.Dispatch(kGreetRequest, {1, 2});
    EXPECT_EQ(log.Containing("SC_greetrequest too long").size(), 1u);
}

// The new-object messages and SC_newcontrol through the dispatcher, with payloads made by the objects' own
// writers (the full form, feature words 0).
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "messages/objects/new_sob_messages.h"
#include "model/items/item.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"
#include "services/game_values.h"
#include "support/log_capture.h"
#include "support/fake_visages.h"
#include "support/message_harness.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kNewSobNoPos = 66;

void Dispatch(uint8_t type, const std::vector<uint8_t>& payload)
{
    DispatchPacket(type, payload);
}

std::string Call(const char* name, int32_t id)
{
    return std::string(name) + " " + std::to_string(id);
}

class NewSobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AddObjectWindowManagers(harness_);
        ServerMessageHooks& hooks = GetServerMessageHooks();
        hooks.refreshTargetMarker = [](SpaceObject& object) { MessageHarness::RecordCall(Call("marker", object.m_id)); };
        hooks.removeTargetMarker = [](int32_t id) { MessageHarness::RecordCall(Call("unmark", id)); };
    }

    MessageHarness harness_;
};
const std::vector<std::string> kRefills = {"InventoryManager::MatchShipItems", "MyPropertyManager::MatchAllInventories"};
const std::vector<std::string> kStationShips = {"TradePropManager::ScheduleRefresh", "ShipsManager::MatchBaseShips"};

std::vector<std::string> ConcatenatedCalls(std::initializer_list<std::vector<std::string>> groups)
{
    std::vector<std::string> calls;
    for (const std::vector<std::string>& group : groups)
        calls.insert(calls.end(), group.begin(), group.end());
    return calls;
}
} // namespace

TEST_F(NewSobTest, NewControlMakesTheShipTheOnlyControlledShipAndThePlayersShip)
{
    controlledShips[3] = {1.0, 2.0, 3.0};
    Dispatch(kNewSob, ShipPayload(500, {}));
    ASSERT_TRUE(targetableSobs.contains(500));
    Dispatch(kNewControl, std::vector<uint8_t>(WireBytes().I32(500)));
    EXPECT_EQ(playerShipId, 500);
    EXPECT_EQ(controlledShips.size(), 1u);
    EXPECT_EQ(controlledShips[500], (std::array<double, 3>{0, 0, 0}));
    EXPECT_FALSE(targetableSobs.contains(500));
    EXPECT_EQ(harness_.Calls(), ConcatenatedCalls({{"marker 500"}, kRefills, kStationShips}));
    EXPECT_EQ(GetPlayerShip(), sobs[500]);
    EXPECT_EQ(harness_.CutsNotRefused(kNewControl, WireBytes().I32(500)), std::vector<size_t>{});
}

TEST_F(NewSobTest, EachKindOfTheWorldArrivesAndAKnownIdIsReadAgainNotMadeAgain)
{
    CurrentGalaxyId = 7;
    galaxies[7].id = 7;
    Dispatch(kNewSob, ShipPayload(500, {10, 20, "Mine"}));
    Dispatch(kNewSob, StationPayload(600, {300, 0, "Haven"}));
    Dispatch(kNewSob, UserBasePayload(601, {300, 50, "Outpost"}));
    Dispatch(kNewSob, WormholePayload(700, {-300, 0, ""}, 9));
    Dispatch(kNewSob, WormholePayload(701, {-300, 90, ""}, 11, true));
    ASSERT_EQ(sobs.size(), 5u);
    EXPECT_TRUE(sobs[500]->IsSpaceship());
    EXPECT_TRUE(sobs[600]->IsSpaceBase());
    EXPECT_TRUE(sobs[601]->IsUserBase());
    EXPECT_TRUE(sobs[700]->IsWormhole());
    EXPECT_EQ(sobs[500]->m_name, "Mine");
    EXPECT_EQ(sobs[600]->m_x, 300.0);
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"marker 500", "marker 600", "marker 601", "marker 700",
                                                       "marker 701"}));
    // The galaxy's record learns the bases and the links (a wormhole with its first flag counts as hidden).
    const GalaxyRecord galaxy = GetGalaxy(7);
    ASSERT_EQ(galaxy.bases.size(), 2u);
    EXPECT_EQ(galaxy.bases.at(600).name, "Haven");
    EXPECT_EQ(galaxy.bases.at(600).userBase, 0);
    EXPECT_EQ(galaxy.bases.at(601).name, "Outpost");
    EXPECT_EQ(galaxy.bases.at(601).userBase, 1);
    EXPECT_EQ(galaxy.links, (std::set<int32_t>{9}));
    EXPECT_EQ(galaxy.hiddenLinkCount, 1);

    SpaceObject* ship = sobs[500];
    harness_.ClearCalls();
    Dispatch(kNewSob, ShipPayload(500, {40, 50, "Renamed"}));
    EXPECT_EQ(sobs[500], ship);
    EXPECT_EQ(ship->m_name, "Renamed");
    EXPECT_EQ(ship->m_x, 40.0);
    EXPECT_TRUE(harness_.Calls().empty()) << "a known object keeps its marker";

    // Without a position: the state changes, the place does not.
    Dispatch(kNewSobNoPos, ShipPayload(500, {90, 90, "Again"}));
    EXPECT_EQ(ship->m_name, "Again");
    EXPECT_EQ(ship->m_x, 40.0);
    EXPECT_EQ(ship->m_y, 50.0);
    EXPECT_FALSE(ship->m_locallyDriven);
}

TEST_F(NewSobTest, OutsideAGalaxyNoLinkIsRecorded)
{
    galaxies[0].id = 0;
    Dispatch(kNewSob, WormholePayload(700, {}, 9));
    EXPECT_TRUE(GetGalaxy(0).links.empty());
}

TEST_F(NewSobTest, TheTrailerCarriesTheMissionIndicatorAndAVisageSkinRecord)
{
    FakeVisages visages;
    // A wormhole: its fields end where they end (a ship or a station reads optional fields of its own).
    const std::vector<uint8_t> wormhole = WormholePayload(500, {});
    Dispatch(kNewSob, wormhole);
    EXPECT_FALSE(sobs[500]->m_missionIndicator);
    ResetGameStatus();
    Dispatch(kNewSob, wormhole + std::vector<uint8_t>{1});
    EXPECT_TRUE(sobs[500]->m_missionIndicator);
    ResetGameStatus();

    // The record names the new object itself, then a ship already in view.
    Dispatch(kNewSob, ShipPayload(600, {}));
    harness_.ClearCalls();
    Dispatch(kNewSob, wormhole + std::vector<uint8_t>(WireBytes().U8(0).I32(500).I32(2).Str("Rust").U8(7)));
    Dispatch(kNewSob, WormholePayload(501, {}) + std::vector<uint8_t>(WireBytes().U8(0).I32(600).I32(0)));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"marker 500", "skin 500 Rust:7", "marker 501", "skin 600 none"}));
    ResetGameStatus();

    // A record not read whole is passed over and the object stays: cut inside the skin's fields, a kind the
    // skins do not know, a skin for a ship not in view.
    for (const std::vector<uint8_t>& record :
         {std::vector<uint8_t>(WireBytes().I32(500).I32(2).Str("Rust")),
          std::vector<uint8_t>(WireBytes().I32(500).I32(9).Str("Odd").U8(7)),
          std::vector<uint8_t>(WireBytes().I32(404).I32(2).Str("Rust").U8(7)), std::vector<uint8_t>{1, 2}})
    {
        Dispatch(kNewSob, wormhole + std::vector<uint8_t>{1} + record);
        ASSERT_TRUE(sobs.contains(500));
        EXPECT_TRUE(sobs[500]->m_missionIndicator);
        ResetGameStatus();
    }
    // The skin the cut record made went back.
    EXPECT_TRUE(visages.skins.at(1).released);
}

TEST_F(NewSobTest, ThePlayersShipArrivingRefillsItsWindowsAndEachMissingWindowIsSkipped)
{
    playerShipId = 500;
    Dispatch(kNewSob, ShipPayload(500, {}));
    EXPECT_EQ(harness_.Calls(), ConcatenatedCalls({{"marker 500"}, kRefills, {"ShipInfoManager::RefreshShipData"}}));
}

TEST(NewSobWithoutWindows, TheObjectsArriveAndNoWindowIsCalled)
{
    // No windows, or a handler of another class under a window's name.
    MessageHarness harness;
    harness.AddManager<RecordingShipsManager>(managers::InventoryManager::kName);
    playerShipId = 501;
    Dispatch(kNewSob, ShipPayload(501, {}));
    Dispatch(kNewControl, std::vector<uint8_t>(WireBytes().I32(501)));
    EXPECT_TRUE(sobs.contains(501));
    EXPECT_TRUE(harness.Calls().empty());
}

TEST_F(NewSobTest, BadPayloadsLeaveNoObjectBehind)
{
    LogCapture log;
    const std::vector<uint8_t> ship = ShipPayload(500, {});
    // Cut anywhere inside the object's state: nothing registered, nothing leaked (the sanitizer build checks).
    for (size_t cut : {size_t{0}, size_t{3}, size_t{5}, size_t{20}, ship.size() - 1})
    {
        Dispatch(kNewSob, std::vector<uint8_t>(ship.begin(), ship.begin() + static_cast<long>(cut)));
        EXPECT_TRUE(sobs.empty()) << "cut at " << cut;
    }
    // Id 0 reads nothing more: the rest makes the message too long.
    Dispatch(kNewSob, std::vector<uint8_t>(WireBytes().U8(SOB_SPACESHIP).I32(0)));
    EXPECT_EQ(log.Containing("null id in SCMnewsob::ProcessInput() bytes left:0").size(), 1u);
    Dispatch(kNewSob, std::vector<uint8_t>(WireBytes().U8(SOB_SPACESHIP).I32(0).U8(1)));
    EXPECT_EQ(log.Containing("null id in SCMnewsob::ProcessInput() bytes left:1").size(), 1u);
    // Types without a class make nothing: accepted bare, too long with state bytes.
    for (int8_t type : {int8_t{0}, int8_t{25}, int8_t{26}, int8_t{30}, int8_t{33}, int8_t{-4}})
    {
        Dispatch(kNewSob, std::vector<uint8_t>(WireBytes().I8(type).I32(900)));
        Dispatch(kNewSob, std::vector<uint8_t>(WireBytes().I8(type).I32(901).U8(0)));
    }
    EXPECT_TRUE(sobs.empty());
    EXPECT_EQ(log.Containing("SC_newsob too long").size(), 7u);
    // One stray byte after the mission-indicator flag (too few for a skin record): the new object is
    // dropped with its marker.
    harness_.ClearCalls();
    Dispatch(kNewSob, WormholePayload(500, {}) + std::vector<uint8_t>(WireBytes().U8(0).I32(404).I32(0).U8(3)));
    EXPECT_TRUE(sobs.empty());
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"marker 500", "unmark 500"}));
}

TEST_F(NewSobTest, ADepartedObjectComesBackBeforeItReadsItsState)
{
    Dispatch(kNewSob, ShipPayload(800, {5, 5, ""}));
    SpaceObject* ship = sobs[800];
    RemoveSob(800, false);
    ASSERT_TRUE(detachedSobs.contains(800));
    Dispatch(kNewSob, ShipPayload(800, {60, 70, ""}));
    EXPECT_EQ(sobs[800], ship);
    EXPECT_FALSE(detachedSobs.contains(800));
    EXPECT_EQ(ship->m_x, 60.0);
}

TEST_F(NewSobTest, ADockedShipJoinsTheBaseAndLeavesSpace)
{
    LogCapture log;
    PacketCapture packets;
    // Not docked: the ship enters the world as any new object, with a warning.
    Dispatch(kNewDockedSob, ShipPayload(801, {0, 0, "Drifter"}));
    EXPECT_TRUE(sobs.contains(801));
    EXPECT_EQ(log.Containing("Got SCMnewdockedsob 'Drifter' but the player is not docked.").size(), 1u);

    Dispatch(kNewSob, StationPayload(600, {}));
    dockedBaseId = 600;
    harness_.ClearCalls();
    Dispatch(kNewDockedSob, ShipPayload(802, {}));
    auto* base = dynamic_cast<SpaceBase*>(sobs[600]);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->HasDockedShip(802));
    EXPECT_FALSE(sobs.contains(802));
    ASSERT_TRUE(detachedSobs.contains(802));
    // Without a ship of their own the player takes it.
    EXPECT_EQ(playerShipId, 802);
    ASSERT_EQ(packets.Payloads().size(), 1u);
    EXPECT_EQ(packets.Packets()[0][2], 19);
    EXPECT_EQ(packets.Payloads()[0], std::vector<uint8_t>(WireBytes().I32(802).I16(0)));
    // The ship was not the player's yet when it arrived: the windows refill once, as it is taken.
    EXPECT_EQ(harness_.Calls(), ConcatenatedCalls({{"marker 802"}, kRefills, kStationShips}));
}

// Selecting a ship sends the low 16 bits of the number of items the client holds for it (as the station's
// ship list does), not its tech level.
TEST_F(NewSobTest, TheDockedShipTakenSendsItsItemCount)
{
    Dispatch(kNewSob, StationPayload(600, {}));
    Dispatch(kNewSob, ShipPayload(803, {}));
    auto* ship = dynamic_cast<Spaceship*>(sobs[803]);
    ASSERT_NE(ship, nullptr);
    ship->m_techLevel = 7;
    for (int i = 0; i < 3; ++i)
        ship->AddItem(std::make_unique<Item>());
    RemoveSob(803, false);
    dockedBaseId = 600;
    PacketCapture packets;
    Dispatch(kNewDockedSob, ShipPayload(803, {}));
    ASSERT_EQ(playerShipId, 803);
    ASSERT_EQ(packets.Payloads().size(), 1u);
    EXPECT_EQ(packets.Payloads()[0], std::vector<uint8_t>(WireBytes().I32(803).I16(3)));
}

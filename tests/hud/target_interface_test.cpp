// The target interface's values and description per kind of target, measured from the player's ship or
// the docked base, and the information box it sizes; how often its picture is redrawn, and the arrow the
// picture shows, which stays bound to nothing between pictures.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/toolkit/binding_registry.h"
#include "hud/target_interface.h"
#include "model/objects/pillbox.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "model/objects/solar_body.h"
#include "model/objects/sob_services.h"
#include "game/lag_killer.h"
#include "rendering/selection/target_markers.h"

#include "support/null_device.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

using qvgui::TargetInterface;

namespace
{

// The player's own ship, not the ship being targeted. The tests give their targets small ids, 7 to
// 26, so that none collides with it in the global object list.
constexpr int32_t kTargetShipId = 500;
// The lag killer's type that slows the interface's redraws.
constexpr int32_t kSlowGuiType = 2;

// Each test drives one interface through UpdateForTarget or its drawing call, then reads back what
// it emitted through the recording holder. The ship, the object list and TargetData are globals,
// so the constructor sets them up and the destructor empties them again.
class TargetInterfaceTest : public ::testing::Test
{
protected:
    TargetInterfaceTest()
    {
        // This body runs after the members below are built, so the interface already exists when
        // the services and the player's ship are put in place.
        InstallGameStatusServices();
        player = new Spaceship();
        player->SetId(kTargetShipId);
        player->m_shipFlags |= Spaceship::kPlayersShip;
        addSob(player);
        SetPlayerShipId(kTargetShipId);
        // The player's ship is cached per game-clock value: look it up afresh.
        ForgetPlayerShip();
        // The bounty line is read from here; a value left by another test would add a line to
        // every description.
        TargetData = {};
    }
    ~TargetInterfaceTest() override
    {
        // These globals outlive the fixture. Without the reset the next test would find this
        // test's ships in the list and its bounty in TargetData.
        ClearAllSobs();
        SetPlayerShipId(0);
        TargetData = {};
    }

    // Creates an object of the wanted kind at a position and puts it in the global list. The
    // caller may go on setting fields afterwards, because the interface reads them only when
    // UpdateForTarget is called.
    template <class T> T* add(int32_t id, double x, double y)
    {
        auto* object = new T();
        object->SetId(id);
        object->m_x = x;
        object->m_y = y;
        addSob(object);
        return object;
    }

    // Must stay declared before the interface and the holder: both are constructed with a
    // reference to it, and members are destroyed in reverse order.
    qvgui::BindingRegistry registry;
    TargetInterface target{registry, nullptr};
    // Listens under the interface's own window name for its declared values, so the tests see
    // emitted values without a real window.
    RecordingHolder values{registry, TargetInterface::kName, TargetInterface::Window().ValueNames()};
    Spaceship* player;
};

// Relation 2 gives "Allied" and role 2 gives "Fighter", joined in one line; without the player
// flag the ship is an "AI Ship". The text is matched in pieces, so the distance and the title that
// stands before "(12)" are left open.
TEST_F(TargetInterfaceTest, AnAiFighterIsDescribedLineByLine)
{
    auto* fighter = add<Spaceship>(7, 30, 40);
    fighter->m_name = "Raider";
    fighter->m_role = 2;
    fighter->m_shipTypeName = "Wasp";
    fighter->m_classText = "Light";
    fighter->m_level = 12;
    fighter->m_relation = 2;
    target.UpdateForTarget(fighter);
    const std::wstring text = values.Last("main_target_info_text");
    EXPECT_NE(text.find(L"Raider\n\nDistance: "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\nAllied Fighter\nWasp\nHull Class: Light\nLevel: "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" (12)\nAI Ship\n"), std::wstring::npos) << text;
    EXPECT_EQ(values.Last("target_ship"), L"Wasp");
    EXPECT_EQ(values.Last("target_hull"), L"Light");
    EXPECT_EQ(values.Last("target_level"), L"12");
    EXPECT_EQ(values.Last("target_glory"), L"<none>");
    EXPECT_EQ(values.Values("main_target_info_show").size(), 1u);
}

// The button's bottom text: a ship's alias when it has one, else the object's name.
TEST_F(TargetInterfaceTest, TheBottomTextIsAShipsAliasElseTheName)
{
    // Has both a name and an alias, so the expected "Red Five" proves that the alias wins rather
    // than merely filling in for a missing name.
    auto* aliased = add<Spaceship>(7, 0, 0);
    aliased->m_name = "Raider";
    aliased->m_alias = "Red Five";
    auto* plain = add<Spaceship>(9, 0, 0);
    plain->m_name = "Wasp";
    auto* station = add<SpaceBase>(11, 0, 0);
    station->m_name = "Kestrel Port";
    const struct
    {
        SpaceObject* object;
        const wchar_t* shown;
    } cases[] = {{aliased, L"Red Five"}, {plain, L"Wasp"}, {station, L"Kestrel Port"}};
    // One interface takes all three targets in turn, so each update must also replace the text
    // left by the one before.
    for (const auto& c : cases)
    {
        target.UpdateForTarget(c.object);
        EXPECT_EQ(std::wstring(target.getBottomText().c_str()), c.shown);
    }
}

// A zero count leaves out the value as well as its line in the description. Raising infamy from 0
// to 3 on the same ship and updating again makes the value appear, so an unchanged target is still
// read afresh.
TEST_F(TargetInterfaceTest, APlayersShipShowsGloryAndInfamyOnlyAboveZero)
{
    auto* person = add<Spaceship>(8, 0, 0);
    person->m_shipFlags |= Spaceship::kPlayersShip;
    person->m_glory = 40;
    target.UpdateForTarget(person);
    EXPECT_EQ(values.Last("target_glory"), L"40");
    EXPECT_EQ(values.Last("target_infamy"), L"<none>");
    EXPECT_EQ(values.Last("main_target_info_text").find(L"Infamy: "), std::wstring::npos);
    person->m_infamy = 3;
    target.UpdateForTarget(person);
    EXPECT_EQ(values.Last("target_infamy"), L"3");
}

// The percentage is cut, not rounded: 756 of 1000 is 0.756 and shows as 75%, not 76%. The bar
// values carry the plain fraction with six decimals, so 50 of 200 energy becomes 0.250000.
TEST_F(TargetInterfaceTest, ShieldTextsAndBarsFollowTheFraction)
{
    auto* ship = add<Spaceship>(9, 0, 0);
    ship->m_maxShield = 1000;
    ship->m_shield = 756;
    ship->m_maxEnergy = 200;
    ship->m_energy = 50;
    target.UpdateForTarget(ship);
    EXPECT_EQ(values.Last("target_shield_text"), L"75%");
    EXPECT_EQ(values.Last("target_shield"), L"0.756000");
    EXPECT_EQ(values.Last("target_energy"), L"0.250000");
    // The second progress figure is the energy fraction; the first one, checked below for the sun,
    // belongs to the same pair of bars.
    EXPECT_FLOAT_EQ(target.getProgress2(), 0.25f);

    // Not a hull: no values, hidden bars.
    auto* sun = add<Sun>(10, 0, 0);
    // The ship's figures must not linger after the switch: the bars get -1, which no real fraction
    // can be, and the text becomes a single space rather than an empty string.
    target.UpdateForTarget(sun);
    EXPECT_EQ(values.Last("target_shield_text"), L" ");
    EXPECT_EQ(values.Last("target_shield"), L"-1.000000");
    EXPECT_EQ(values.Last("target_energy"), L"-1.000000");
    EXPECT_LT(target.getProgress(), 0.f);
}

// Two mission flags set together are joined with a comma on one line. With no server byte set,
// "Object: " is followed directly by the station's kind, with no rarity word.
TEST_F(TargetInterfaceTest, AStationListsItsMissionsAndABountyFollows)
{
    auto* station = add<SpaceBase>(11, 0, 0);
    station->m_name = "Port";
    station->m_baseFlags = SpaceBase::kMissionsAvailable | SpaceBase::kMissionCompleted;
    // The bounty comes from the global target data and not from a field of the station, so it has
    // to be set before the update.
    TargetData.value = 250;
    target.UpdateForTarget(station);
    const std::wstring text = values.Last("main_target_info_text");
    EXPECT_NE(text.find(L"Object: AI Station\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Mission: New, Complete\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Bounty: 250\n"), std::wstring::npos) << text;
    EXPECT_EQ(values.Last("target_ship"), L"AI Station");
}

TEST_F(TargetInterfaceTest, TheDistanceIsMeasuredFromTheShipOrUnknownWhenUnseen)
{
    auto* other = add<Spaceship>(12, 30, 40);
    // Of the player's owner: seen whatever the distance.
    player->m_ownerId = 9;
    other->m_ownerId = 9;
    target.UpdateForTarget(other);
    EXPECT_EQ(values.Last("target_distance"), L"50");
    EXPECT_NE(values.Last("main_target_info_text").find(L"Distance: 50\n"), std::wstring::npos);

    // Suppression outweighs the shared owner: the same ship at the same place is now unseen.
    other->m_suppressed = true;
    target.UpdateForTarget(other);
    EXPECT_EQ(values.Last("target_distance"), L"???");
    EXPECT_NE(values.Last("main_target_info_text").find(L"Distance: unknown\n"), std::wstring::npos);
}

// Every kind of target, with each optional line present: the values emitted, in order, and the whole text.
TEST_F(TargetInterfaceTest, EachKindOfTargetEmitsItsValuesInOrder)
{
    // Shared with the missile only, so that its distance is known: offsets 3 and 4 give 5.
    player->m_ownerId = 9;
    auto* missile = add<Spaceship>(20, 3, 4);
    missile->m_ownerId = 9;
    missile->m_name = "Dart";
    // The server byte picks the rarity word: 2 here is "Uncommon", 1 on the station is "Common"
    // and 3 on the drone is "Rare". Targets that leave it unset get no such word.
    missile->m_serverByte = 2;
    missile->m_relation = 2;
    missile->m_role = 3;
    missile->m_shipTypeName = "Needle";
    missile->m_classText = "Tiny";
    missile->m_level = 30;
    missile->m_teamName = "Crimson";
    auto* person = add<Spaceship>(21, 0, 0);
    person->m_name = "Vega";
    // Role 7 yields the plain word "Ship", where 2 and 3 yield "Fighter" and "Missile". The type
    // and class are left empty on purpose: their values are still emitted, and their lines still
    // stand in the text.
    person->m_role = 7;
    person->m_shipFlags |= Spaceship::kPlayersShip;
    person->m_glory = 5;
    person->m_infamy = 2;
    auto* station = add<SpaceBase>(22, 0, 0);
    station->m_name = "Port";
    station->m_serverByte = 1;
    station->m_baseFlags = SpaceBase::kMissionInProgress;
    auto* home = add<UserBase>(23, 0, 0);
    home->m_name = "Home";
    home->m_relation = 3;
    // For a player's base this text serves as the ship value and as a line of its own, while the
    // number below serves as the level: 4 reads "Poor 4" in the value and "Poor (4)" in the text.
    home->m_userText1 = "My Base";
    home->m_userValue = 4;
    auto* drone = add<Pillbox>(24, 0, 0);
    drone->m_name = "Sentry";
    drone->m_serverByte = 3;
    auto* sun = add<Sun>(25, 0, 0);
    sun->m_name = "Sol";
    auto* named = add<Sun>(26, 0, 0);
    named->m_name = "Rigel";
    // The object's own text replaces the kind: this one reads "Blue Giant" where the sun without a
    // text reads "Sun".
    named->m_text = "Blue Giant";
    const struct
    {
        SpaceObject* object;
        int32_t bounty;
        // Name and payload of each value in the order of emission. The show signal comes last,
        // after the text it is meant to present.
        std::vector<std::pair<std::string, std::wstring>> emitted;
    } cases[] = {
        {missile,
         0,
         {{"target_name", L"Dart"},
          {"target_distance", L"5"},
          {"target_ship", L"Needle"},
          {"target_hull", L"Tiny"},
          {"target_level", L"30"},
          {"target_level_text", L"Mostly Harmless 30"},
          {"main_target_info_text", L"Dart\n\nDistance: 5\nUncommon Allied Missile\nNeedle\nHull Class: "
                                    L"Tiny\nLevel: Mostly Harmless (30)\nAI Ship\nTeam: Crimson\n"},
          {"main_target_info_show", L""}}},
        {person,
         0,
         {{"target_name", L"Vega"},
          {"target_distance", L"???"},
          {"target_ship", L""},
          {"target_hull", L""},
          {"target_level", L"0"},
          {"target_level_text", L"Pathetic 0"},
          {"target_glory", L"5"},
          {"target_infamy", L"2"},
          {"main_target_info_text", L"Vega\n\nDistance: unknown\nShip\n\nHull Class: \nLevel: Pathetic "
                                    L"(0)\nPerson Ship\nGlory: 5\nInfamy: 2\n"},
          {"main_target_info_show", L""}}},
        {station,
         99,
         {{"target_name", L"Port"},
          {"target_distance", L"???"},
          {"target_ship", L"AI Station"},
          {"main_target_info_text",
           L"Port\n\nDistance: unknown\nObject: Common AI Station\nMission: In Progress\nBounty: 99\n"},
          {"main_target_info_show", L""}}},
        {home,
         0,
         {{"target_name", L"Home"},
          {"target_distance", L"???"},
          {"target_ship", L"My Base"},
          {"target_level", L"4"},
          {"target_level_text", L"Poor 4"},
          {"main_target_info_text",
           L"Home\n\nDistance: unknown\nAllied Player Station\nMy Base\nLevel: Poor (4)\n"},
          {"main_target_info_show", L""}}},
        {drone,
         0,
         {{"target_name", L"Sentry"},
          {"target_distance", L"???"},
          {"target_ship", L""},
          {"main_target_info_text", L"Sentry\n\nDistance: unknown\nRare Drone\n\n"},
          {"main_target_info_show", L""}}},
        {sun,
         0,
         {{"target_name", L"Sol"},
          {"target_distance", L"???"},
          {"target_ship", L"Sun"},
          {"main_target_info_text", L"Sol\n\nDistance: unknown\nObject: Sun\n"},
          {"main_target_info_show", L""}}},
        {named,
         0,
         {{"target_name", L"Rigel"},
          {"target_distance", L"???"},
          {"target_ship", L"Blue Giant"},
          {"main_target_info_text", L"Rigel\n\nDistance: unknown\nObject: Blue Giant\n"},
          {"main_target_info_show", L""}}},
    };
    // All but the first are unseen, whatever the other tests left of the player's sight.
    for (SpaceObject* unseen : {static_cast<SpaceObject*>(person), static_cast<SpaceObject*>(station),
                                static_cast<SpaceObject*>(home), static_cast<SpaceObject*>(drone),
                                static_cast<SpaceObject*>(sun), static_cast<SpaceObject*>(named)})
        unseen->m_suppressed = true;
    // Each case is a target not shown before, so each one must end with the show signal; repeating
    // an object here would drop it.
    for (const auto& c : cases)
    {
        // Set for every case, zero included, so that the station's 99 does not add a bounty line
        // to the home base that follows it.
        TargetData.value = c.bounty;
        values.Clear();
        target.UpdateForTarget(c.object);
        std::vector<std::pair<std::string, std::wstring>> emitted;
        // The shield and energy values are emitted too but are left out of this comparison; the
        // test of the bars covers them.
        for (const auto& value : values.Log())
            if (value.name != "target_shield" && value.name != "target_shield_text" &&
                value.name != "target_energy")
                emitted.emplace_back(value.name, value.payload);
        EXPECT_EQ(emitted, c.emitted) << c.object->GetName();
    }
}

// Clearing the target empties the texts but does not forget which target was shown last. Ship,
// nothing, then the same ship therefore gives one show signal, not two.
TEST_F(TargetInterfaceTest, NoTargetEmptiesTheDescriptionAndTheSameTargetIsNotShownAgain)
{
    auto* ship = add<Spaceship>(13, 0, 0);
    target.UpdateForTarget(ship);
    target.UpdateForTarget(nullptr);
    EXPECT_EQ(values.Last("main_target_info_text"), L"");
    EXPECT_EQ(target.getBottomText(), L"");
    EXPECT_LT(target.getProgress(), 0.f);
    target.UpdateForTarget(ship);
    EXPECT_EQ(values.Values("main_target_info_show").size(), 1u);
    EXPECT_TRUE(values.Unbound().empty());
}

TEST_F(TargetInterfaceTest, ThePictureIsRedrawnByTheGraphicsLevelAndSlowedByTheLagKiller)
{
    // Static so that the lambda below can read it without a capture; the loop changes it between
    // calls.
    static int32_t level = 0;
    GetSobServices().effectsDetailLevel = [] { return level; };
    const struct
    {
        int32_t level;
        float slowdown;
        int64_t interval;
    } cases[] = {{3, -1, 30}, {2, -1, 100}, {1, -1, 200}, {0, -1, 200}, {3, 0.5f, 280}, {2, 0.999f, 599}};
    for (const auto& c : cases)
    {
        level = c.level;
        SetLagKillerOverride(kSlowGuiType, c.slowdown);
        EXPECT_EQ(TargetInterface::PreviewInterval(), c.interval) << c.level << " " << c.slowdown;
    }
    // The override and the service are both global; putting them back keeps later tests at their
    // normal pace.
    SetLagKillerOverride(kSlowGuiType, -1);
    GetSobServices().effectsDetailLevel = nullptr;
}

// The arrow is a marker in the shared global list, taken by the interface on its first picture and
// kept for the next ones. The test follows it through two pictures, a release of all markers and
// one more picture.
TEST_F(TargetInterfaceTest, TheArrowIsBoundToNothingBetweenPictures)
{
    auto* station = add<SpaceBase>(11, 300, 400);
    // Of the player's owner: seen whatever the distance.
    player->m_ownerId = 9;
    station->m_ownerId = 9;
    // The drawing call is given no object, so the target is chosen through the global id; the
    // assertion below confirms that it resolves to the station.
    TargetId = 11;
    ASSERT_EQ(GetTargetSob(), station);
    NullDevice device;
    const irr::core::recti area(0, 0, 64, 64);
    // Other markers may already be alive, so the first checks count from here instead of from
    // zero.
    const size_t before = LiveTargetMarkers().size();
    target.drawExtra(device.driver(), area, area);
    ASSERT_EQ(LiveTargetMarkers().size(), before + 1);
    // A new marker is appended, so the last one is the arrow. The reference is good only until the
    // markers are released below.
    const TargetMarker& arrow = *LiveTargetMarkers().back();
    // Both ids are zero again once the picture is finished, so the arrow is tied to neither the
    // station nor the player outside the drawing call.
    EXPECT_EQ(arrow.objectId, 0);
    EXPECT_EQ(arrow.originId, 0);
    EXPECT_EQ(arrow.texturePath, "Textures/Misc/targetarrow.png");
    EXPECT_EQ(arrow.mode, TargetMarker::kTowardObject);
    EXPECT_EQ(arrow.size, 26.0f);
    // The next picture takes the same arrow, and a new one once the markers were released.
    target.drawExtra(device.driver(), area, area);
    EXPECT_EQ(LiveTargetMarkers().size(), before + 1);
    // A marker taken after the release (where the old arrow's memory may be reused) stays its holder's.
    ReleaseAllTargetMarkers();
    // Taken before the next picture on purpose: an interface still holding its old pointer could
    // overwrite this ring. The two markers expected afterwards are the ring and a newly taken
    // arrow.
    TargetMarker* ring = AcquireTargetMarker();
    ring->Setup(0xFF00FF00, TargetMarker::kFixed, std::nullopt, player, "ring.png", 3.0f, 0.0f);
    target.drawExtra(device.driver(), area, area);
    EXPECT_EQ(LiveTargetMarkers().size(), 2u);
    EXPECT_EQ(ring->mode, TargetMarker::kFixed);
    // Setup was given only "ring.png"; the folder is put in front of it.
    EXPECT_EQ(ring->texturePath, "Textures/Misc/ring.png");
    ReleaseAllTargetMarkers();
    // Releasing the markers must also clear the interface's remembered arrow, which is how the
    // next drawing call knows to take a new one.
    EXPECT_EQ(previewArrowMarker, nullptr);
    // The fixture's destructor does not touch the target id, so it is put back here.
    TargetId = 0;
}

} // namespace

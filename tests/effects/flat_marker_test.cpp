// Flat markers: the pool and its free list, the animation kinds, turning toward a target, expiry by time
// and by a vanished object, the texture cache, and the hooks through which the object model, order
// feedback, the autopilot and the game status reset use them.
#include "core/process_values.h"
#include "effects/flat_marker.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/graph_services.h"
#include "rendering/selection/selection_hooks.h"
#include "services/game_values.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using effects::FlatMarker;
using effects::FlatMarkerKind;
using effects::FlatMarkerSetup;

irr::scene::ISceneManager* testScene = nullptr;
constexpr int32_t kShipId = 70;

// A ship placed in the registry by hand, taken out again by the test.
struct PlacedShip : Spaceship
{
    PlacedShip() { m_properlyRemoved = true; }
};

FlatMarkerSetup Look(int32_t kind, float periodMs, int32_t durationMs = 0)
{
    FlatMarkerSetup setup;
    setup.x = 10.0f;
    setup.y = 20.0f;
    setup.colour = irr::video::SColor(0xFF40C0FF);
    setup.durationMs = durationMs;
    setup.kind = kind;
    setup.scale = 2.0f;
    setup.periodMs = periodMs;
    setup.texture = "UI/Images/Misc/target.png";
    return setup;
}

float Scale(const FlatMarker& marker)
{
    return marker.Node()->getScale().X;
}

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

class FlatMarkerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
        testScene = device_.scene();
        SetGraphSceneManager([] { return testScene; });
        savedServices_ = GetSobServices();
        savedSelection_ = selection::GetSelectionHooks();
        savedAutopilot_ = GetAutopilotHooks();
        GameClock = 100000;
        FrameDeltaMs = 10;
    }
    void TearDown() override
    {
        effects::ClearFlatMarkers();
        for (auto& ship : ships_)
            sobs.erase(ship->m_id);
        SetPlayerShipId(0);
        GetSobServices() = savedServices_;
        selection::GetSelectionHooks() = savedSelection_;
        GetAutopilotHooks() = savedAutopilot_;
        GetGameStatusHooks().resetAfterSceneNodes.Set("flatMarkers", nullptr);
        GameClock = clockBefore_;
        FrameDeltaMs = 0;
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
    }

    PlacedShip& Ship(int32_t id, double x, double y)
    {
        ships_.push_back(std::make_unique<PlacedShip>());
        PlacedShip& ship = *ships_.back();
        ship.SetId(id);
        ship.m_x = x;
        ship.m_y = y;
        ship.m_size = 40;
        sobs[id] = &ship;
        return ship;
    }

    // Frames of 10 ms (the last one shorter) until the game clock has moved on by the time.
    static void Run(int64_t ms)
    {
        for (int64_t passed = 0; passed < ms; passed += FrameDeltaMs)
        {
            FrameDeltaMs = std::min<int64_t>(10, ms - passed);
            GameClock += FrameDeltaMs;
            effects::UpdateFlatMarkers();
        }
        FrameDeltaMs = 10;
    }

    NullDevice device_;
    SobServices savedServices_;
    selection::SelectionHooks savedSelection_;
    AutopilotHooks savedAutopilot_;
    std::vector<std::unique_ptr<PlacedShip>> ships_;
    const int64_t clockBefore_ = GameClock;
};

TEST_F(FlatMarkerTest, MarkersComeFromTheFreeListAndGoBackToIt)
{
    FlatMarker* first = effects::AcquireFlatMarker();
    ASSERT_NE(first->Node(), nullptr) << "Models/UI/flat.obj";
    EXPECT_FALSE(first->Node()->isVisible());
    EXPECT_EQ(effects::FlatMarkerCount(), 1u);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);
    FlatMarker* second = effects::AcquireFlatMarker();
    EXPECT_NE(first, second);
    first->held = true;
    first->Setup(Look(0, 500.0f));
    EXPECT_TRUE(first->Node()->isVisible());
    EXPECT_EQ(first->Node()->getRotation().X, 90.0f);

    first->Reset();
    EXPECT_FALSE(first->Visible());
    EXPECT_FALSE(first->held);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    // A second reset does not put it in the list twice.
    first->Reset();
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    EXPECT_EQ(effects::AcquireFlatMarker(), first);
    EXPECT_EQ(effects::FlatMarkerCount(), 2u);

    effects::ClearFlatMarkers();
    EXPECT_EQ(effects::FlatMarkerCount(), 0u);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);
    EXPECT_EQ(effects::CachedFlatMarkerTextures(), 0u);
}

TEST_F(FlatMarkerTest, AnimationScalesByKindAndPhase)
{
    struct Case
    {
        int32_t kind;
        float periodMs;
        int64_t t;
        float scale; // times the base scale
    };
    const Case cases[] = {
        {3, 1000.0f, 125, 0.875f},
        {3, 1000.0f, 250, 0.75f},
        {3, 1000.0f, 500, 1.0f},
        {3, 1000.0f, 750, 1.25f},
        {3, 1000.0f, 875, 1.125f},
        {3, 1000.0f, 1125, 0.875f},
        {1, 1000.0f, 250, 0.5f},
        {2, 1000.0f, 500, 0.625f},
        {0, 1000.0f, 500, 1.0f},
        // A period of 0 or less, or under a whole millisecond, is no animation; neither is an unknown kind.
        {3, 0.0f, 120, 1.0f},
        {1, -500.0f, 250, 1.0f},
        {2, 0.5f, 250, 1.0f},
        {9, 1000.0f, 250, 1.0f},
        {-1, 1000.0f, 250, 1.0f},
    };
    for (const Case& c : cases)
    {
        FlatMarker* marker = effects::AcquireFlatMarker();
        marker->Setup(Look(c.kind, c.periodMs));
        Run(c.t);
        EXPECT_NEAR(Scale(*marker), 2.0f * c.scale, 1e-4f)
            << "kind " << c.kind << ", period " << c.periodMs << ", t " << c.t;
        marker->Reset();
    }
}

TEST_F(FlatMarkerTest, ABlinkingMarkerBlinksOnWhileHidden)
{
    FlatMarker* marker = effects::AcquireFlatMarker();
    marker->Setup(Look(4, 1000.0f));
    Run(400);
    EXPECT_TRUE(marker->Node()->isVisible());
    Run(200);
    EXPECT_FALSE(marker->Visible());
    EXPECT_FALSE(marker->Node()->isVisible());
    Run(500);
    EXPECT_TRUE(marker->Visible());
    EXPECT_TRUE(marker->Node()->isVisible());
}

TEST_F(FlatMarkerTest, ATurningMarkerPointsFromThePlayersShipAtItsTarget)
{
    Ship(kShipId, 0, 0);
    SetPlayerShipId(kShipId);
    const double wanted = Degrees(std::atan2(50.0, -1000.0)); // about 177.1 degrees
    struct Case
    {
        double heading;
        bool visible;
        double after;
    };
    // Visible: at most 1.8 degrees in a 10 ms frame, the short way round; hidden: straight to the target.
    const Case cases[] = {
        {wanted - 170.0, true, wanted - 168.2},
        {wanted + 170.0, true, wanted + 168.2},
        {wanted - 1.0, true, wanted},
        {wanted - 170.0, false, wanted},
    };
    Ship(71, -1000, 50);
    for (const Case& c : cases)
    {
        FlatMarker* marker = effects::AcquireFlatMarker();
        marker->Setup(Look(0, 500.0f));
        marker->SetVisible(c.visible);
        marker->turn = true;
        marker->turnTargetId = 71;
        marker->SetHeading(c.heading * std::numbers::pi / 180.0);
        Run(10);
        const double after = std::fmod(c.after + 360.0, 360.0);
        EXPECT_NEAR(Degrees(marker->Heading()), after, 1e-3) << "from " << c.heading;
        EXPECT_NEAR(marker->Node()->getRotation().Z, after, 1e-3);
        EXPECT_EQ(marker->Node()->getRotation().X, 90.0f);
        marker->Reset();
    }
    // Crossing 0: from 350 degrees toward 10, by 1.8 upward.
    FlatMarker* marker = effects::AcquireFlatMarker();
    marker->Setup(Look(0, 500.0f));
    marker->turn = true;
    marker->turnTargetId = 72;
    Ship(72, 1000 * std::cos(0.17453292519943295), 1000 * std::sin(0.17453292519943295));
    marker->SetHeading(350.0 * std::numbers::pi / 180.0);
    Run(10);
    EXPECT_NEAR(Degrees(marker->Heading()), 351.8, 1e-3);
}

TEST_F(FlatMarkerTest, MarkersEndByTimeOrWithTheirObject)
{
    // Unheld: reset and back in the free list at the end of its duration.
    FlatMarker* timed = effects::AcquireFlatMarker();
    timed->Setup(Look(0, 500.0f, 300));
    // Held: only hidden; its owner gives it back.
    FlatMarker* held = effects::AcquireFlatMarker();
    held->held = true;
    held->Setup(Look(0, 500.0f, 300));
    // No time limit.
    FlatMarker* zero = effects::AcquireFlatMarker();
    zero->Setup(Look(0, 500.0f, 0));
    FlatMarker* negative = effects::AcquireFlatMarker();
    negative->Setup(Look(0, 500.0f, -5));
    Run(290);
    EXPECT_TRUE(timed->Visible());
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);
    Run(10);
    EXPECT_FALSE(timed->Visible());
    EXPECT_FALSE(held->Visible());
    EXPECT_TRUE(held->held);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    Run(100000);
    EXPECT_TRUE(zero->Visible());
    EXPECT_TRUE(negative->Visible());

    // A followed object: the marker moves with it, and ends when it leaves the registry.
    PlacedShip& ship = Ship(80, 300, -200);
    ship.m_z = 5;
    FlatMarker* following = effects::ShowServerFlatMarker(Look(0, 500.0f), 80);
    ASSERT_NE(following, nullptr);
    Run(10);
    EXPECT_EQ(following->Node()->getPosition(), irr::core::vector3df(300, -200, 5));
    ship.m_x = 350;
    Run(10);
    EXPECT_EQ(following->Node()->getPosition().X, 350.0f);
    sobs.erase(80);
    Run(10);
    EXPECT_FALSE(following->Visible());
    EXPECT_EQ(following->followId, 0);
    // It was the timed marker's, taken from the free list again and given back.
    EXPECT_EQ(following, timed);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    // An upright marker stands above its object: lifted by half the object's size and 30.
    sobs[80] = &ship;
    FlatMarkerSetup upright = Look(0, 500.0f);
    upright.upright = true;
    FlatMarker* standing = effects::ShowServerFlatMarker(upright, 80);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(standing->Node()->getRotation().X, 45.0f);
    Run(10);
    EXPECT_EQ(standing->Node()->getPosition(), irr::core::vector3df(350, -220, 55));
    // An absent object is checked before a marker is taken.
    const std::size_t free = effects::FreeFlatMarkerCount();
    EXPECT_EQ(effects::ShowServerFlatMarker(Look(0, 500.0f), 12345), nullptr);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), free);
}

TEST_F(FlatMarkerTest, MarkersShareTheirTexturesAndHideWithoutOne)
{
    FlatMarker* a = effects::AcquireFlatMarker();
    FlatMarker* b = effects::AcquireFlatMarker();
    a->Setup(Look(0, 500.0f));
    b->Setup(Look(3, 500.0f));
    EXPECT_EQ(effects::CachedFlatMarkerTextures(), 1u);
    ASSERT_NE(a->Node()->getMaterial(0).getTexture(0), nullptr);
    EXPECT_EQ(a->Node()->getMaterial(0).getTexture(0), b->Node()->getMaterial(0).getTexture(0));
    EXPECT_EQ(a->Node()->getMaterial(0).EmissiveColor, irr::video::SColor(0xFF40C0FF));
    EXPECT_EQ(a->Node()->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    EXPECT_FALSE(a->Node()->getMaterial(0).ZWriteEnable);

    FlatMarkerSetup missing = Look(0, 500.0f);
    missing.texture = "UI/Images/Misc/no_such_marker.png";
    a->Setup(missing);
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(a->Node()->isVisible());
    // A server's marker that cannot be shown goes straight back to the pool (nothing else would end it).
    const std::size_t free = effects::FreeFlatMarkerCount();
    EXPECT_EQ(effects::ShowServerFlatMarker(missing, 0), nullptr);
    FlatMarkerSetup empty = Look(0, 500.0f);
    empty.texture.clear();
    EXPECT_EQ(effects::ShowServerFlatMarker(empty, 0), nullptr);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), free + 1);
}

TEST_F(FlatMarkerTest, TheAutopilotAndOrderFeedbackTakeAndGiveBackMarkers)
{
    effects::InstallFlatMarkerServices();
    DestinationMarkerLook look;
    look.x = 500;
    look.y = -300;
    void* destination = GetAutopilotHooks().acquireDestinationMarker(look);
    ASSERT_NE(destination, nullptr);
    auto* marker = static_cast<FlatMarker*>(destination);
    EXPECT_TRUE(marker->held);
    EXPECT_EQ(marker->Kind(), FlatMarkerKind::kShrink);
    EXPECT_EQ(marker->Node()->getPosition(), irr::core::vector3df(500, -300, 0));
    EXPECT_EQ(marker->Node()->getMaterial(0).EmissiveColor, irr::video::SColor(0xFFFFFFFF));
    // Held: it outlives its 30 s hidden, until the autopilot lets it go.
    Run(30000);
    EXPECT_FALSE(marker->Visible());
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);
    GetAutopilotHooks().releaseDestinationMarker(destination);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    // A marker cleared with the game status is not touched again.
    destination = GetAutopilotHooks().acquireDestinationMarker(look);
    effects::ClearFlatMarkers();
    GetAutopilotHooks().releaseDestinationMarker(destination);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);

    // Order feedback: pulsing markers tagged with the unit, reset together by the tag.
    selection::FlatMarkerPlacement placement;
    placement.x = 40;
    placement.colour = 0xFF00FF00;
    placement.durationMs = 60000;
    placement.tag = 7;
    selection::GetSelectionHooks().placeFlatMarker(placement);
    selection::GetSelectionHooks().placeFlatMarker(placement);
    placement.tag = 8;
    selection::GetSelectionHooks().placeFlatMarker(placement);
    EXPECT_EQ(effects::FlatMarkerCount(), 3u);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 0u);
    selection::GetSelectionHooks().resetFlatMarkers(7);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 2u);
    // Tag 0 names no unit: the idle markers carry it.
    selection::GetSelectionHooks().resetFlatMarkers(0);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 2u);

    // The reset of the game status clears them all.
    GetGameStatusHooks().resetAfterSceneNodes();
    EXPECT_EQ(effects::FlatMarkerCount(), 0u);
}

TEST_F(FlatMarkerTest, MissionIndicatorsFollowTheirObjectsWhileFriendly)
{
    effects::InstallFlatMarkerServices();
    PlacedShip& station = Ship(90, 100, 100);
    station.m_missionIndicator = true;
    GetSobServices().updateMissionIndicator(station);
    FlatMarker* indicator = effects::MissionIndicatorOf(90);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->held);
    EXPECT_EQ(indicator->followId, 90);
    EXPECT_FALSE(indicator->Visible()) << "not friendly yet";
    // A second update keeps the same indicator.
    GetSobServices().updateMissionIndicator(station);
    EXPECT_EQ(effects::FlatMarkerCount(), 1u);
    GetSobServices().showMissionIndicator(station, true);
    EXPECT_TRUE(indicator->Node()->isVisible());
    station.m_missionIndicator = false;
    GetSobServices().updateMissionIndicator(station);
    EXPECT_EQ(effects::MissionIndicatorOf(90), nullptr);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
    // Leaving space takes it too.
    station.m_missionIndicator = true;
    GetSobServices().updateMissionIndicator(station);
    GetSobServices().objectLeaves(station);
    EXPECT_EQ(effects::MissionIndicatorOf(90), nullptr);
    EXPECT_EQ(effects::FreeFlatMarkerCount(), 1u);
}

TEST_F(FlatMarkerTest, TheDirectionalIndicatorAimsBlinksAndHides)
{
    effects::InstallFlatMarkerServices();
    PlacedShip& ship = Ship(kShipId, 0, 0);
    SetPlayerShipId(kShipId);
    PlacedShip& mission = Ship(91, 0, 1000);
    auto& indicate = GetSobServices().directionalIndicator;
    // Above the level limit nothing is made.
    indicate(ship, nullptr, 0, false, false);
    EXPECT_EQ(effects::DirectionalIndicatorOf(kShipId), nullptr);

    indicate(ship, &mission, 0, true, true);
    FlatMarker* arrow = effects::DirectionalIndicatorOf(kShipId);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->Visible());
    EXPECT_EQ(arrow->Kind(), FlatMarkerKind::kNone);
    // Shown from its first frame, it turns toward the mission at pi radians a second.
    Run(10);
    EXPECT_NEAR(arrow->Node()->getRotation().Z, 1.8f, 1e-3f);
    Run(1000);
    EXPECT_NEAR(arrow->Node()->getRotation().Z, 90.0f, 1e-3f);
    EXPECT_EQ(arrow->Node()->getScale().X, 2.0f);

    // Behind the ship it blinks, and keeps blinking through the ship's frames.
    indicate(ship, &mission, 4, true, true);
    EXPECT_EQ(arrow->Kind(), FlatMarkerKind::kBlink);
    bool hiddenOnce = false;
    for (int frame = 0; frame < 60; ++frame)
    {
        Run(10);
        indicate(ship, &mission, 4, true, true);
        hiddenOnce = hiddenOnce || !arrow->Visible();
    }
    EXPECT_TRUE(hiddenOnce);
    EXPECT_EQ(effects::FlatMarkerCount(), 1u);

    // No mission near, or above the level: hidden, and it stays hidden.
    indicate(ship, nullptr, 0, false, true);
    EXPECT_FALSE(arrow->Visible());
    Run(1000);
    EXPECT_FALSE(arrow->Visible());
    indicate(ship, &mission, 0, true, false);
    EXPECT_TRUE(arrow->Visible());
    GetSobServices().objectDestroyed(ship);
    EXPECT_EQ(effects::DirectionalIndicatorOf(kShipId), nullptr);
}

} // namespace

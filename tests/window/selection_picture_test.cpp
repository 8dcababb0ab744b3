// The target markers, selection rings and drag box in a real window, compared with their stored pictures:
// the orthographic game camera at zoom 600 looking straight down on the player's ship at the origin, other
// ships around it with bare scene graphs at their places, the markers' own textures from the data folder,
// drawn by the rendering manager and read back before the swap.
#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/overlay_quads.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/drag_selection.h"
#include "rendering/selection/order_feedback.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"
#include "services/game_state.h"

#include "picture_reference.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 240;
// Owner id given to the player's ship in SetUp and to the ships a test wants counted as the
// player's own. Ship() defaults to owner -1, so a ship made without it belongs to someone else.
constexpr int32_t kOwner = 77;

// Global because the end-of-frame hook and the hook lambdas are plain functions without captures
// and can't reach the fixture. Null outside the span from SetUp to TearDown.
irr::IrrlichtDevice* pictureDevice = nullptr;
// Written by ReadBackThenEnd at the end of each frame, so after several frames only the last one
// is kept. Reset in TearDown, so that one test can't compare a picture left by another.
std::optional<Frame> lastFrame;
// What the mouse position hook answers. Empty unless a test sets it, which keeps hovering out of
// the pictures that are not about it.
std::optional<irr::core::position2di> pictureMouse;

bool ReadBackThenEnd()
{
    // The read has to come before endScene: once the buffers are swapped, the contents of the back
    // buffer are no longer defined.
    lastFrame = ReadBackBuffer(kWidth, kHeight);
    return pictureDevice->getVideoDriver()->endScene();
}

// Coordinates are window pixels, so world places go through ScreenOf first. The event starts
// zeroed, leaving buttons and modifier keys unset.
irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::core::position2di at)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = at.X;
    event.MouseInput.Y = at.Y;
    return event;
}

// Each test gets a new window, scene manager and set of global hooks, and TearDown puts the
// globals back. A test places ships, calls Settle before using ScreenOf, lets TargetRingsUpdate
// create the markers, then compares what Draw returns.
class SelectionPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before anything is replaced, so that TearDown restores the hooks that were there
        // and not the ones installed below.
        savedHooks_ = rendering::GetRenderFrameHooks();
        device_ = OpenPictureWindow(kWidth, kHeight);
        ASSERT_NE(device_, nullptr);
        pictureDevice = device_;
        scene_ = device_->getSceneManager();
        GameClock = 10000;
        InstallGameStatusServices();
        SetUpSceneGraphs();
        // Static so that the lambda can use it without a capture, and assigned separately because
        // the initialiser runs only once while each test opens a window with a new scene manager.
        static irr::scene::ISceneManager* graphScene = nullptr;
        graphScene = scene_;
        SetGraphSceneManager([] { return graphScene; });
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return pictureDevice; };
        InstallGameViewServices();
        rendering::GetRenderFrameHooks() = {};
        rendering::GetRenderFrameHooks().updateCameraAspect = &UpdateCameraAspect;
        rendering::GetRenderFrameHooks().drawScreenOverlayQuads = []
        { DrawOverlayQuads(pictureDevice->getVideoDriver()); };
        LoginState.store(kLoginStateInGame);
        // The camera settings go into config_ before it is published and before GameView::Init
        // runs.
        config_.SetCameraDistance(600.f);
        config_.SetCameraAngle(0.f);
        config_.StoreInt("OrthographicCamera", 1);
        PublishConfig(&config_);
        ClearOverlayQuads();
        GameView::Init();
        // With current and target values equal, the camera has no zoom or tilt left to catch up on
        // during the two frames drawn.
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        mouse_selection::Begin(scene_);
        selection::InstallSelectionServices();
        pictureMouse.reset();
        selection::GetSelectionHooks().mousePosition = [] { return pictureMouse; };
        ship_ = Ship(500, 0, 0);
        ship_->m_ownerId = kOwner;
        SetPlayerShipId(500);
        device_->getVideoDriver()->setEndFrameHook(&ReadBackThenEnd);
    }
    void TearDown() override
    {
        ReleaseAllTargetMarkers();
        ClearOrderFeedback();
        mouse_selection::End();
        ResetGameStatus();
        selection::GetSelectionHooks() = {};
        GetTargetingHooks() = {};
        GetGameStatusHooks() = {};
        GetSobServices().hiddenStateChanged = nullptr;
        ReleaseGameView();
        GetGameViewHooks() = {};
        rendering::GetRenderFrameHooks() = savedHooks_;
        SetGraphSceneManager(nullptr);
        ClearOverlayQuads();
        // config_ is a member of the fixture and is destroyed after this, so the published pointer
        // must be withdrawn first.
        PublishConfig(nullptr);
        LoginState.store(kLoginStateDisconnected);
        lastFrame.reset();
        GameClock = 0;
        // Null when SetUp failed to open the window. Otherwise the window closes only after the
        // markers, the view and the overlays that live in its scene have been released.
        if (device_ != nullptr)
        {
            device_->getVideoDriver()->setEndFrameHook(nullptr);
            ClosePictureWindow(device_);
        }
        pictureDevice = nullptr;
    }

    // A ship with a bare scene graph at its place, so that markers hang under it.
    Spaceship* Ship(int32_t id, int32_t x, int32_t y, int32_t owner = -1, uint8_t relation = 0)
    {
        auto* ship = new Spaceship();
        ship->SetId(id);
        ship->SetPosition(x, y, 0.0);
        ship->m_size = ship->m_size2 = 80;
        ship->m_ownerId = owner;
        ship->m_relation = relation;
        addSob(ship);
        ship->m_sceneObjectId =
            static_cast<int32_t>(CreateObjectSceneGraph(scene_, GameCamera.baseNode, kGraphTypeBasic, 0));
        // The object's position and its graph's position are set separately here; the marker is
        // drawn where the node is, so both need the same place.
        GetGraphNodeByRoleColumnA(static_cast<uint32_t>(ship->m_sceneObjectId), 0)
            ->setPosition({static_cast<float>(x), static_cast<float>(y), 0.f});
        return ship;
    }
    irr::core::position2di ScreenOf(float x, float y) const { return WorldToScreen({x, y, 0.f}); }
    // The cameras placed (twice: the orthographic projection follows the placement before), so that screen
    // and world map onto each other before the first frame.
    void Settle()
    {
        for (int i = 0; i < 2; ++i)
        {
            UpdateCameraAspect();
            GameCamera.activeCamera->render();
        }
    }

    // Two frames (the orthographic projection follows the placement of the frame before); the last one.
    Frame Draw()
    {
        // The second frame overwrites the first in lastFrame. Each frame moves the clock on by 20,
        // so a test that draws once is pictured at clock 10040, and markers that depend on time
        // look the same in each run.
        rendering::RenderingManager manager(device_, nullptr);
        for (int frame = 0; frame < 2; ++frame)
        {
            GameClock += 20;
            ++LogicFrameCounter;
            EXPECT_TRUE(device_->run());
            EXPECT_TRUE(manager.Render());
            TargetRingsUpdate();
        }
        EXPECT_TRUE(lastFrame.has_value());
        // With no picture read, an empty frame goes to the comparison instead of an exception out
        // of value().
        return lastFrame.value_or(Frame{});
    }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    Config config_;
    Spaceship* ship_ = nullptr;
    rendering::RenderFrameHooks savedHooks_;
};

} // namespace

TEST_F(SelectionPicture, TheDragBoxOverOwnUnitsRingsThoseInside)
{
    // The box runs from (70, -100) to (200, 80). Ships 601 at (110, -60) and 602 at (150, 40) lie
    // inside and are the player's; 603 is the player's but at x = -140, and 604 at (60, 120) is
    // outside and has another owner. The player's ship at the origin is outside too, which leaves
    // two rings.
    Ship(601, 110, -60, kOwner);
    Ship(602, 150, 40, kOwner);
    Ship(603, -140, 30, kOwner);
    Ship(604, 60, 120);
    Settle();
    TargetRingsUpdate();
    ASSERT_TRUE(mouse_selection::GetState().active);
    mouse_selection::HandleEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, ScreenOf(70, -100)));
    ASSERT_TRUE(mouse_selection::HandleEvent(Mouse(irr::EMIE_MOUSE_MOVED, ScreenOf(200, 80))));
    EXPECT_EQ(SelectionRings().size(), 2u);
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "selection_drag_box");
}

TEST_F(SelectionPicture, AShipTargetShowsTheInsideAndOutsideMarkers)
{
    Spaceship* enemy = Ship(700, 100, 40, -1, 1);
    Settle();
    SelectTarget(enemy, true);
    TargetRingsUpdate();
    ASSERT_NE(insideMarker, nullptr);
    ASSERT_NE(outsideMarker, nullptr);
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "selection_target_markers");
}

TEST_F(SelectionPicture, TheHoveredObjectShowsTheGhostMarker)
{
    Ship(800, -90, -50, -1, 3);
    Settle();
    // The pointer is put on the ship's centre, and only after Settle, since the conversion to
    // pixels depends on the placed cameras.
    pictureMouse = ScreenOf(-90, -50);
    TargetRingsUpdate();
    ASSERT_NE(ghostMarker, nullptr);
    const Frame frame = Draw();
    ExpectMatchesReference(device_->getVideoDriver(), frame, "selection_ghost_marker");
}

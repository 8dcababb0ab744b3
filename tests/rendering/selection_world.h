// A small world for the markers, rings, picking, drag box and order feedback: the engine's null driver with
// the game view's real cameras looking straight down on the player's ship at the origin, the registry with
// the ship and whatever a test adds, a game clock and a calendar clock the test sets, and every client
// message sent kept.
#pragma once

#include "core/config.h"
#include "core/process_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/object_loop.h"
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
#include "rendering/selection/picking.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"

#include "rendering/object_scene_graph.h"
#include "support/null_device.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace selection_test
{

// The hook lambdas in SetUp capture nothing, so whatever they read has to live at namespace scope
// and not in the fixture. SetUp fills both pointers and TearDown nulls them, so neither outlasts
// the fixture's device.
inline irr::IrrlichtDevice* device = nullptr;
inline irr::scene::ISceneManager* scene = nullptr;
// A test moves calendar time by assigning here, since the clock SetUp installs reads the variable
// on each call.
inline int64_t calendarNow = 1'000'000;
inline std::optional<irr::core::position2di> mouse;
inline std::vector<int32_t> heldActions;

inline constexpr int32_t kOwnShip = 500;
inline constexpr int32_t kOwner = 77;

class SelectionWorld : public testing::Test
{
protected:
    // The game view and selection hook tables are emptied before their few entries are set, so
    // nothing an earlier test left there can answer. The scene manager and device hooks are in
    // place before GameView::Init, and GameCamera.baseNode is passed on as the object root only
    // after it.
    void SetUp() override
    {
        device = null.device;
        scene = null.scene();
        GameClock = 10000;
        calendarNow = 1'000'000;
        // Setting a clock returns the one it replaces, which TearDown puts back.
        previousClock_ = SetCalendarClock([] { return calendarNow; });
        mouse.reset();
        heldActions.clear();
        InstallGameStatusServices();
        SetUpSceneGraphs();
        SetGraphSceneManager([] { return scene; });
        GetGameViewHooks() = {};
        GetGameViewHooks().device = [] { return device; };
        InstallGameViewServices();
        config.SetCameraDistance(600.f);
        config.SetCameraAngle(0.f);
        PublishConfig(&config);
        LoginState.store(kLoginStateInGame);
        ClearOverlayQuads();
        GameView::Init();
        SetObjectSceneRoot(GameCamera.baseNode);
        selection::SelectionHooks& hooks = selection::GetSelectionHooks();
        hooks = {};
        hooks.mousePosition = [] { return mouse; };
        hooks.actionHeld = [](int32_t action)
        { return std::find(heldActions.begin(), heldActions.end(), action) != heldActions.end(); };
        mouse_selection::Begin(scene);
        selection::InstallSelectionServices();
        ship = Ship(kOwnShip, 0, 0);
        // Ship leaves the owner alone, so it is set here. Unit gives the same id, which is what
        // makes its ships the player's own.
        ship->m_ownerId = kOwner;
        SetPlayerShipId(kOwnShip);
        Settle();
    }
    // The state undone here is process-wide and would otherwise reach the next test. Graphs are
    // released and deleted nodes drained before the game view goes; the null device is a member,
    // so it is destroyed only after this returns.
    void TearDown() override
    {
        ReleaseAllTargetMarkers();
        for (uint32_t graph : graphs_)
            ReleaseObjectSceneGraph(graph);
        graphs_.clear();
        DrainDeletedNodes();
        ClearOrderFeedback();
        shownFeedback.reset();
        GetPickList() = {};
        mouse_selection::End();
        mouse_selection::GetState().mode = 2;
        ResetGameStatus();
        selection::GetSelectionHooks() = {};
        GetTargetingHooks() = {};
        GetGameStatusHooks().eraseOrderFeedback = nullptr;
        GetGameStatusHooks().clearOrderFeedback = nullptr;
        // This hook holds its entries by name, so null is set for this one name only.
        GetGameStatusHooks().resetAfterAutopilot.Set("selectionRings", nullptr);
        GetSobServices().hiddenStateChanged = nullptr;
        GetObjectLoopHooks() = {};
        rendering::GetRenderFrameHooks().updateSelectionRectangle = nullptr;
        GetAutopilotHooks().orderSelectedUnits = nullptr;
        ReleaseGameView();
        GetGameViewHooks() = {};
        SetObjectSceneRoot(nullptr);
        SetGraphSceneManager(nullptr);
        ClearOverlayQuads();
        PublishConfig(nullptr);
        LoginState.store(kLoginStateDisconnected);
        SetCalendarClock(previousClock_);
        GameClock = 0;
        device = nullptr;
        scene = nullptr;
    }

    // The cameras at rest over the ship, looking straight down.
    void Settle()
    {
        // Zoom and pitch take their target values at once, so a test starts with no camera
        // movement left to play out.
        GameCamera.currentZoom = GameCamera.targetZoom;
        GameCamera.currentPitch = GameCamera.targetPitch;
        UpdateCameraOffset();
        for (int i = 0; i < 2; ++i)
        {
            UpdateCameraAspect();
            // An Irrlicht camera rebuilds its view matrix in render(), so this brings the active
            // camera up to date without drawing a frame.
            GameCamera.activeCamera->render();
        }
    }

    // Id, position and both sizes are set before addSob, so the object is complete when it is
    // registered. The owner stays as the constructor left it; the returned pointer lets a test
    // change the rest.
    template <class Kind> Kind* Add(int32_t id, int32_t x, int32_t y, int16_t size = 30)
    {
        auto* object = new Kind();
        object->SetId(id);
        object->SetPosition(x, y, 0.0);
        object->m_size = object->m_size2 = size;
        addSob(object);
        return object;
    }
    Spaceship* Ship(int32_t id, int32_t x, int32_t y, int16_t size = 30)
    {
        return Add<Spaceship>(id, x, y, size);
    }
    // A ship of the player's own.
    Spaceship* Unit(int32_t id, int32_t x, int32_t y)
    {
        Spaceship* unit = Ship(id, x, y);
        unit->m_ownerId = kOwner;
        return unit;
    }
    // Gives the object a scene graph so that markers hang under it.
    void WithGraph(SpaceObject& object)
    {
        // The new graph hangs under the same base node SetUp made the object root. Its id is kept
        // twice: in the object, and in graphs_ so that TearDown can release it.
        graphs_.push_back(CreateObjectSceneGraph(scene, GameCamera.baseNode, kGraphTypeBasic, 0));
        object.m_sceneObjectId = static_cast<int32_t>(graphs_.back());
    }
    irr::core::position2di ScreenOf(double x, double y) const
    {
        return WorldToScreen(irr::core::vector3df(static_cast<float>(x), static_cast<float>(y), 0.f));
    }
    irr::core::position2di ScreenOf(const SpaceObject& object) const
    {
        // The object's height is not used: the point is projected at z 0, which is where Add
        // places objects.
        return ScreenOf(object.m_x, object.m_y);
    }

    // The i32 fields of every message of a type sent, in order.
    std::vector<std::vector<int32_t>> Sent(uint8_t type) const
    {
        // Byte 2 of a packet is its type and the fields follow from byte 3, lowest byte first: 42,
        // 1, 0, 0 reads as 42 + 256 = 298. Fewer than four bytes left at the end are dropped, so a
        // 9-byte packet gives one field, and a 3-byte packet gives an empty list.
        std::vector<std::vector<int32_t>> messages;
        for (const std::vector<uint8_t>& packet : packets.Packets())
            if (packet.size() >= 3 && packet[2] == type)
            {
                std::vector<int32_t> fields;
                for (size_t at = 3; at + 4 <= packet.size(); at += 4)
                    fields.push_back(static_cast<int32_t>(packet[at] | packet[at + 1] << 8 |
                                                          packet[at + 2] << 16 | packet[at + 3] << 24));
                messages.push_back(fields);
            }
        return messages;
    }
    // The ids CSMtarget reported, in order.
    std::vector<int32_t> Reported() const
    {
        std::vector<int32_t> ids;
        // The reported id is the first field. A message of this type without one makes at() throw,
        // which fails the test instead of passing unnoticed.
        for (const std::vector<int32_t>& fields : Sent(23))
            ids.push_back(fields.at(0));
        return ids;
    }

    NullDevice null;
    Config config;
    Spaceship* ship = nullptr;
    PacketCapture packets;
    CalendarClock previousClock_ = nullptr;
    // The graphs WithGraph made: the graph keeps a reference on its nodes until it is released.
    std::vector<uint32_t> graphs_;
};

} // namespace selection_test

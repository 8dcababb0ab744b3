#include "app/selection_set_up.h"

#include "app/irrlicht_manager.h"
#include "app/key_input.h"
#include "app/manager_table.h"
#include "game/tutorial/tutorial.h"
#include "gui/input/input_device_manager.h"
#include "hud/space_panel.h"
#include "logic/options/options_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/space_object.h"
#include "rendering/game_view.h"
#include "rendering/selection/drag_selection.h"
#include "rendering/selection/order_feedback.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"

#include <IEventReceiver.h>

void InstallSelectionHooks()
{
    selection::SelectionHooks& hooks = selection::GetSelectionHooks();
    hooks.mousePosition = []() -> std::optional<irr::core::position2di>
    {
        const input::InputDeviceManager* devices = input::GetInputDeviceManager();
        if (devices == nullptr)
            return std::nullopt;
        return devices->GetMousePosition();
    };
    hooks.actionHeld = &IsActionActive;

    selection::InstallSelectionServices();
    GetOptionsHooks().setDragSelectionMode = &mouse_selection::SetMode;

    // A new object's ring takes its order's look again, quietly; an object thrown away forgets its order.
    ServerMessageHooks& messages = GetServerMessageHooks();
    messages.refreshTargetMarker = [](SpaceObject& object)
    { ShowOrderFeedback(GetOrderFeedback(object.m_id), nullptr, &object, true); };
    messages.removeTargetMarker = &EraseOrderFeedback;
    // The order report: the order kind, the target triple and the second text as the order's text.
    messages.updateOrderFeedback = [](int32_t id, int8_t, int8_t orderKind, int32_t x, int32_t y,
                                      int32_t targetId, const std::string&, const std::string& text) {
        UpdateOrderFeedback(id, OrderReport{orderKind, OrderTarget{x, y, targetId}, text});
    };
}

void BeginSelection()
{
    mouse_selection::Begin(GetSceneManager());
}

void EndSelection()
{
    ReleaseAllTargetMarkers();
    ClearOrderFeedback();
    shownFeedback.reset();
    mouse_selection::End();
}

bool RouteCapturedEvent(const irr::SEvent& event)
{
    // The space panel reads Alt from the key events, whoever takes them.
    qvgui::QVGUISpacePanel::NoteKeyEvent(event);
    irr::IEventReceiver* receiver = GameCamera.captureReceiver;
    if (receiver == nullptr ||
        (event.EventType != irr::EET_MOUSE_INPUT_EVENT && event.EventType != irr::EET_KEY_INPUT_EVENT))
        return false;
    return receiver->OnEvent(event);
}

bool RouteSpaceViewEvent(const irr::SEvent& event)
{
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return false;
    // A click in space is the player's input there, as the ship-control keys are.
    if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN ||
        event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN)
        MarkTutorialActivity();
    // The space panel under every window acts on the clicks in space (and lets them through).
    return false;
}

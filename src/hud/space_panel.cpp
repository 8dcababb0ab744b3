/*
 * Turns presses, drags, wheel turns and double clicks over the 3D view into picks, orders, camera
 * moves and playback steps. OnEvent offers an event to mouse_selection first and acts only on what
 * that leaves unclaimed. The press times and the Alt state are file variables shared by all
 * panels, while Press and DragState belong to one panel and follow its drag: 0 idle, 1 pressed, 2
 * panning. A right click is tried as a playback step, then as a click on an object, then as an
 * order to the selected ships, and last as an autopilot course.
 */
#include "hud/space_panel.h"

#include "core/config.h"
#include "core/process_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "model/objects/space_object.h"
#include "net/client_messages/flight_messages.h"
#include "net/recorder.h"
#include "net/server_globals.h"
#include "rendering/game_view.h"
#include "rendering/selection/drag_selection.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace qvgui
{

namespace
{

// A left and a right press less than this many GameClock units apart, in either order, stop a
// running playback.
constexpr int64_t kPlaybackStopWindow = 200;
constexpr int64_t kQuickRepeat = 500;
constexpr int64_t kPlaybackBack = 10000;
constexpr int64_t kPlaybackForward = 5000;
constexpr int64_t kPlaybackForwardQuick = 120000;
// Compared with the squared distance from the press: 10 pixels along one axis (100) do not start a
// pan, 10 across and 1 down (101) do.
constexpr int32_t kPanStart = 101;
constexpr int32_t kPanLimit = 600;
constexpr int32_t kQueueModifierAction = 16;

int64_t gLastLeftPress = 0;
int64_t gLastRightPress = 0;
bool gAltDown = false;

void StopPlaybackIfPlaying()
{
    if (IsPlaying())
        StopPlayback();
}

bool QueueHeld()
{
    // Without the hook the modifier counts as released, so orders go out unqueued.
    const auto held = selection::GetSelectionHooks().actionHeld;
    return held != nullptr && held(kQueueModifierAction);
}

SpaceObject* Registered(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

} // namespace

QVGUISpacePanel::QVGUISpacePanel(IElementEnvironment* environment, IGUIElement* parent,
                                 const irr::core::recti& rectangle)
    : QVGUIElement(kSpacePanelType, environment, parent, -1, rectangle)
{
}

void QVGUISpacePanel::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    updateAbsolutePosition();
}

void QVGUISpacePanel::NoteKeyEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_KEY_INPUT_EVENT &&
        (event.KeyInput.Key == irr::KEY_MENU || event.KeyInput.Key == irr::KEY_LMENU ||
         event.KeyInput.Key == irr::KEY_RMENU))
        gAltDown = event.KeyInput.PressedDown;
}

bool QVGUISpacePanel::AltDown()
{
    return gAltDown;
}

int64_t QVGUISpacePanel::LastLeftPress()
{
    return gLastLeftPress;
}

int64_t QVGUISpacePanel::LastRightPress()
{
    return gLastRightPress;
}

void QVGUISpacePanel::leftPressed(const irr::SEvent::SMouseInput& mouse)
{
    gLastLeftPress = GameClock;
    if (std::llabs(gLastRightPress - gLastLeftPress) < kPlaybackStopWindow)
        StopPlaybackIfPlaying();
    RecorderState& recorder = GetRecorderState();
    // Asked again because the lines above may just have stopped the playback.
    if (IsPlaying() && recorder.player != nullptr)
        recorder.player->Shift(-kPlaybackBack);
    else
        PickObjectAt(mouse.X, mouse.Y, kPickClick);
    // Set during playback as well, so a drag can pan the view while a recording runs.
    Press = irr::core::position2di(mouse.X, mouse.Y);
    DragState = 1;
}

void QVGUISpacePanel::rightClickOrder(irr::core::position2di point)
{
    // Measured against the previous right press, so it must be worked out before that time is
    // overwritten.
    const bool quick = GameClock - gLastRightPress < kQuickRepeat;
    gLastRightPress = GameClock;
    if (std::llabs(gLastLeftPress - gLastRightPress) < kPlaybackStopWindow)
        StopPlaybackIfPlaying();
    RecorderState& recorder = GetRecorderState();
    if (IsPlaying() && recorder.player != nullptr)
    {
        // The target counts from the present playback time: a single press aims 5000 ahead, one
        // that follows another within 500 clock units aims 120000 ahead.
        recorder.player->SetFastForwardTarget(recorder.player->PlaybackTime() +
                                              (quick ? kPlaybackForwardQuick : kPlaybackForward));
        return;
    }
    int32_t worldX = point.X;
    int32_t worldY = point.Y;
    // Overwrites the screen coordinates with world ones; point keeps the screen position for the
    // pick below.
    ScreenToWorldPlane(worldX, worldY);
    SpaceObject* clicked = PickObjectAt(point.X, point.Y, kPickHover);
    SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return;
    // A quarter of the ship's larger size, held within 30 to 80: size 200 gives 50, size 60 gives
    // 15 and so 30, size 400 gives 100 and so 80. While undocked, a click closer than this on both
    // axes counts as a click on the player's own ship, even if the pick found another object.
    const int32_t reach = std::clamp(std::max<int32_t>(ship->m_size, ship->m_size2) / 4, 30, 80);
    if (GetDockedBase() == nullptr && std::abs(ship->m_ix - worldX) < reach && std::abs(ship->m_iy - worldY) < reach)
        clicked = ship;
    if (clicked != nullptr)
    {
        GoToSpaceObject(clicked);
        return;
    }
    // The selected ships in selection order: the first that still names an object must be one of the
    // player's; the order carries it and every id after it, in ascending order.
    std::vector<int32_t> selected;
    for (const SelectionRing& ring : SelectionRings())
        selected.push_back(ring.objectId);
    const auto first = std::find_if(selected.begin(), selected.end(), [](int32_t id) { return Registered(id) != nullptr; });
    if (first != selected.end())
    {
        if (IsOwnUnit(*Registered(*first), ship))
        {
            // The set sorts the ids and drops duplicates. Only the first id was checked for
            // registration and ownership; the later ones are sent as they stand.
            std::set<int32_t> ids(first, selected.end());
            if (QueueHeld())
                CSMrtsQueuedwithpos(std::move(ids), worldX, worldY).Send();
            else
                CSMrtsNormalwithpos(std::move(ids), worldX, worldY).Send();
        }
        // Also reached when the first ship is not the player's: no order is sent then, and the
        // autopilot is not started in its place.
        return;
    }
    AutopilotStart(worldX, worldY);
}

void QVGUISpacePanel::pointerMoved(const irr::SEvent::SMouseInput& mouse)
{
    const irr::core::position2di point(mouse.X, mouse.Y);
    if (DragState == 1)
    {
        const irr::core::position2di d = point - Press;
        if (d.X * d.X + d.Y * d.Y >= kPanStart)
            DragState = 2;
    }
    if (DragState != 2)
        return;
    // Press still holds the point of the button press when the threshold is crossed, so the first
    // step includes the distance covered until then. Later steps count from the previous move.
    const irr::core::position2di moved = point - Press;
    irr::core::position2di& pan = GameCamera.panOffset;
    pan += moved;
    if ((ServerFeaturesLow.load() & kUnlimitedViewFeature) == 0)
    {
        pan.X = std::clamp(pan.X, -kPanLimit, kPanLimit);
        pan.Y = std::clamp(pan.Y, -kPanLimit, kPanLimit);
    }
    GameCamera.panTime = GameClock;
    GameCamera.returnToCentre = false;
    Press = point;
}

void QVGUISpacePanel::doubleClicked(const irr::SEvent::SMouseInput& mouse)
{
    // A plain double click clears the selection only over empty space. With Shift it needs Alt
    // too, and then recentres the camera.
    if (!mouse.Shift)
    {
        if (PickObjectAt(mouse.X, mouse.Y, kPickHover) == nullptr)
            EraseAllSelectionRings();
    }
    else if (gAltDown)
        GameCamera.returnToCentre = true;
}

bool QVGUISpacePanel::OnEvent(const irr::SEvent& event)
{
    // Noted before the selection can claim the event, so that gAltDown does not miss a press or
    // release.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT)
        NoteKeyEvent(event);
    if (mouse_selection::HandleEvent(event))
        return true;
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return QVGUIElement::OnEvent(event);
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        leftPressed(mouse);
        return false;
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
        rightClickOrder({mouse.X, mouse.Y});
        return false;
    case irr::EMIE_MMOUSE_PRESSED_DOWN:
        StopPlaybackIfPlaying();
        return false;
    case irr::EMIE_LMOUSE_LEFT_UP:
        DragState = 0;
        return false;
    case irr::EMIE_MOUSE_MOVED:
        // The modifiers are checked at every move, so letting go of one suspends the pan without
        // ending it; only the button's release resets DragState.
        if (mouse.Shift && gAltDown && (DragState == 1 || DragState == 2))
        {
            pointerMoved(mouse);
            return false;
        }
        return QVGUIElement::OnEvent(event);
    case irr::EMIE_MOUSE_WHEEL:
        // Without a configuration the wheel zooms. The event goes on to the base class whether or
        // not it did.
        if (const Config* config = GetConfig(); config == nullptr || config->Settings().mouseZoom)
        {
            if (mouse.Wheel > 0)
                ZoomCameraIn();
            else if (mouse.Wheel < 0)
                ZoomCameraOut();
        }
        return QVGUIElement::OnEvent(event);
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        doubleClicked(mouse);
        return false;
    default:
        return QVGUIElement::OnEvent(event);
    }
}

} // namespace qvgui

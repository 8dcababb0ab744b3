/*
 * Turns a left-button drag into a rectangle and rings the player's units inside it. HandleEvent
 * runs the drag: a press records the start and captures the camera, enough movement opens the box,
 * and the release closes it. UpdateRect writes the corners to the overlay quad, in pixels or in
 * plane coordinates, and DrawRect reads them back to choose the units, so it must come second.
 * They share one State, and Begin has to run first, since presses are ignored until it sets the
 * active flag.
 */
#include "rendering/selection/drag_selection.h"

#include "game/game_status.h"
#include "model/objects/space_object.h"
#include "rendering/game_view.h"
#include "rendering/overlay_quads.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>

#include <cmath>
#include <utility>

namespace mouse_selection
{
namespace
{
// How far (squared, in pixels) the mouse moves with the button held before the box opens.
constexpr int32_t kOpenDistanceSq = 64;
// r · (1 − 1/√2): the rounded outline passes through the corners as given.
constexpr float kCurveMargin = 0.29289323f;

OverlayQuad* Quad()
{
    return OverlayQuadById(GetState().quad);
}

void SetQuadBit(uint16_t bit, bool on)
{
    if (OverlayQuad* quad = Quad())
        quad->flags = static_cast<uint16_t>((on ? quad->flags | bit : quad->flags & ~bit) | EOQF_DIRTY);
}

bool IsShift(irr::EKEY_CODE key)
{
    return key == irr::KEY_SHIFT || key == irr::KEY_LSHIFT || key == irr::KEY_RSHIFT;
}

bool CameraCapturedBy(const irr::IEventReceiver* receiver)
{
    return GameCamera.captureReceiver == receiver;
}

} // namespace

State& GetState()
{
    static State state;
    return state;
}

bool CaptureReceiver::OnEvent(const irr::SEvent& event)
{
    return HandleEvent(event);
}

void Begin(irr::scene::ISceneManager* sceneManager)
{
    State& state = GetState();
    // Grabbing before dropping keeps the manager alive when the same one is passed again.
    if (sceneManager != nullptr)
        sceneManager->grab();
    if (state.sceneManager != nullptr)
        state.sceneManager->drop();
    state.sceneManager = sceneManager;
    SetMarkerSceneManager(sceneManager);
    state.quad = CreateOverlayQuad();
    if (OverlayQuad* quad = Quad())
    {
        quad->fillColour = irr::video::SColor(kFillColour);
        quad->rimColour = irr::video::SColor(kRimColour);
    }
    state.mode = 2;
    state.active = true;
    state.held = state.open = state.plane = false;
}

void End()
{
    State& state = GetState();
    if (CameraCapturedBy(&state.receiver))
        GameCamera.captureReceiver = nullptr;
    if (state.sceneManager != nullptr)
        state.sceneManager->drop();
    state.sceneManager = nullptr;
    SetMarkerSceneManager(nullptr);
    state.quad = -1;
    state.held = state.open = false;
}

void SetMode(int32_t mode)
{
    // Mode 2 leaves the plane flag as it is; the next box opening or Shift key event sets it.
    State& state = GetState();
    state.mode = mode;
    if (mode == 0)
        state.plane = false;
    else if (mode == 1)
        state.plane = true;
}

bool BoxOpen()
{
    return GetState().open;
}

void ClearHeld()
{
    GetState().held = false;
}

void SetBoxColours()
{
    if (OverlayQuad* quad = Quad())
    {
        quad->fillColour = irr::video::SColor(kFillColour);
        quad->rimColour = irr::video::SColor(kRimColour);
        quad->flags |= EOQF_DIRTY;
    }
}

std::optional<std::pair<double, double>> ProjectToPlane(int32_t sx, int32_t sy)
{
    irr::scene::ISceneManager* scene = GetState().sceneManager;
    if (scene == nullptr || scene->getSceneCollisionManager() == nullptr ||
        GameCamera.activeCamera == nullptr)
        return std::nullopt;
    const irr::core::line3df ray =
        scene->getSceneCollisionManager()->getRayFromScreenCoordinates({sx, sy}, GameCamera.activeCamera);
    const irr::core::vector3df s = ray.start;
    const irr::core::vector3df d = ray.end - ray.start;
    // The plane z = 0: normal (0, 0, 1), distance 0.
    if (d.Z == 0.f)
        return std::nullopt;
    // Solves s.Z + t * d.Z = 0, a ray parallel to the plane having been turned away above: from Z
    // 100 to Z -300, d.Z is -400 and t is 0.25.
    const float t = -s.Z / d.Z;
    const irr::core::vector3df p = s + d * t;
    const float lengthSq = d.getLengthSQ();
    // The hit must lie between the ray's ends, so neither distance may exceed the ray's length: t
    // 1.5 fails against the start, t -0.25 against the end.
    if (lengthSq < (p - s).getLengthSQ() || lengthSq < (p - ray.end).getLengthSQ())
        return std::nullopt;
    return std::make_pair(static_cast<double>(p.X), static_cast<double>(p.Y));
}

void UpdateRect(int32_t x, int32_t y)
{
    State& state = GetState();
    state.currentX = x;
    state.currentY = y;
    OverlayQuad* quad = Quad();
    if (quad == nullptr)
        return;
    if (state.plane)
    {
        SetQuadBit(EOQF_SCREEN, false);
        // State keeps the corners in pixels and they are projected anew here, so they stay on the
        // same screen points when the camera moves. If either misses the plane, the quad keeps its
        // previous corners.
        const auto start = ProjectToPlane(state.startX, state.startY);
        const auto current = ProjectToPlane(x, y);
        if (!start || !current)
            return;
        quad->x1 = static_cast<float>(start->first);
        quad->y1 = static_cast<float>(start->second);
        quad->x2 = static_cast<float>(current->first);
        quad->y2 = static_cast<float>(current->second);
        return;
    }
    SetQuadBit(EOQF_SCREEN, true);
    quad->x1 = static_cast<float>(state.startX);
    quad->y1 = static_cast<float>(state.startY);
    quad->x2 = static_cast<float>(x);
    quad->y2 = static_cast<float>(y);
}

void DrawRect()
{
    const OverlayQuad* quad = Quad();
    if (quad == nullptr)
        return;
    // The adjustments work on copies, so the quad keeps the corners as dragged and repeated calls
    // do not widen it.
    float x1 = quad->x1, y1 = quad->y1, x2 = quad->x2, y2 = quad->y2;
    const float r = quad->cornerRadius;
    // A side is at least two corner radii long, stretched in the drag's direction: with r 8 and x1
    // 100, x2 105 becomes 116 and x2 95 becomes 84.
    if (std::fabs(x2 - x1) < 2 * r)
        x2 = x2 >= x1 ? x1 + 2 * r : x1 - 2 * r;
    if (std::fabs(y2 - y1) < 2 * r)
        y2 = y2 >= y1 ? y1 + 2 * r : y1 - 2 * r;
    // Sorting comes after the stretching, which needs the drag's direction, and before the growth,
    // which needs the lower corner first.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if ((quad->flags & EOQF_GROW) != 0)
    {
        const float grow = r * kCurveMargin;
        x1 -= grow;
        y1 -= grow;
        x2 += grow;
        y2 += grow;
    }
    double left = x1, top = y1, right = x2, bottom = y2;
    // Units are compared in plane coordinates, so a screen rectangle has two opposite corners
    // projected. A miss returns before the rings are erased, so the earlier ones stay.
    if (!GetState().plane)
    {
        const auto a = ProjectToPlane(static_cast<int32_t>(x1), static_cast<int32_t>(y1));
        const auto b = ProjectToPlane(static_cast<int32_t>(x2), static_cast<int32_t>(y2));
        if (!a || !b)
            return;
        left = a->first;
        top = a->second;
        right = b->first;
        bottom = b->second;
    }
    // The selection is rebuilt from nothing here, so units that left the box lose their rings.
    EraseAllSelectionRings();
    SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return;
    for (const auto& [id, object] : targetableSobs)
    {
        if (object == nullptr || !object->IsTargetable() || object == ship || !IsFriendlyToPlayer(*object))
            continue;
        const bool own =
            SharesPlayersOwner(*object, ship) || (object->IsSpaceship() && IsOwnUnit(*object, nullptr));
        // The left and top edges count as inside, the right and bottom ones do not.
        if (own && left <= object->m_x && object->m_x < right && top <= object->m_y && object->m_y < bottom)
            AddSelectionRing(object);
    }
}

bool HandleEvent(const irr::SEvent& event)
{
    State& state = GetState();
    const selection::SelectionHooks& hooks = selection::GetSelectionHooks();
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const irr::SEvent::SMouseInput& mouse = event.MouseInput;
        switch (mouse.Event)
        {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            if (!state.active || GameCamera.captureReceiver != nullptr)
                return false;
            GameCamera.captureReceiver = &state.receiver;
            GameCamera.captureMode = kCaptureMode;
            state.startX = mouse.X;
            state.startY = mouse.Y;
            state.held = true;
            return false;
        case irr::EMIE_LMOUSE_LEFT_UP:
            state.held = false;
            if (CameraCapturedBy(&state.receiver))
                GameCamera.captureReceiver = nullptr;
            // Without an open box this was a plain click: it is reported as unhandled and leaves
            // the rings alone.
            if (!state.open)
                return false;
            state.open = false;
            if (hooks.lowerCursorOverride != nullptr)
                hooks.lowerCursorOverride();
            SetQuadBit(EOQF_VISIBLE, false);
            return true;
        case irr::EMIE_MOUSE_MOVED:
            if (state.held && !state.open)
            {
                const int32_t dx = mouse.X - state.startX;
                const int32_t dy = mouse.Y - state.startY;
                // Squared distances need no root: a move of (5, 6) gives 61 and stays closed, (6,
                // 6) gives 72 and opens the box.
                if (dx * dx + dy * dy < kOpenDistanceSq)
                    return false;
                state.open = true;
                if (state.mode == 2)
                    state.plane = mouse.Shift;
                // Corners and colours are set before the quad becomes visible, so old values are
                // not shown.
                UpdateRect(mouse.X, mouse.Y);
                SetBoxColours();
                SetQuadBit(EOQF_VISIBLE, true);
                if (hooks.raiseCursorOverride != nullptr)
                    hooks.raiseCursorOverride(kBoxCursor);
            }
            if (!state.open)
                return false;
            UpdateRect(mouse.X, mouse.Y);
            DrawRect();
            return true;
        default:
            return false;
        }
    }
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && state.mode == 2 && IsShift(event.KeyInput.Key))
    {
        state.plane = event.KeyInput.PressedDown;
        SetBoxColours();
        UpdateRect(state.currentX, state.currentY);
        return true;
    }
    return false;
}

void UpdateSelectionRectangle()
{
    const State& state = GetState();
    if (!state.open)
        return;
    // A screen rectangle keeps its pixel corners, but DrawRect still runs for it, because a moving
    // camera or unit changes which units lie inside.
    if (state.plane)
        UpdateRect(state.currentX, state.currentY);
    DrawRect();
}

} // namespace mouse_selection

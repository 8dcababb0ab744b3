// Drag-box selection: a rectangle drawn with the left mouse button over the 3D view selects the player's own
// units inside it (each gets a selection ring). The rectangle is an overlay quad, taken on the screen or
// projected onto the plane of play as the selection mode says. Main thread only.
#pragma once

#include <IEventReceiver.h>

#include <cstdint>
#include <optional>

namespace irr::scene
{
class ISceneManager;
}

namespace mouse_selection
{

// Passes every event to HandleEvent while it captures the game camera's input.
class CaptureReceiver : public irr::IEventReceiver
{
public:
    bool OnEvent(const irr::SEvent& event) override;
};

inline constexpr uint32_t kFillColour = 0x20C0F8FD;
inline constexpr uint32_t kRimColour = 0x8023C0CF;
inline constexpr int32_t kCaptureMode = 3;
inline constexpr int32_t kBoxCursor = 6;

struct State
{
    irr::scene::ISceneManager* sceneManager = nullptr;
    int quad = -1;
    // 0 screen rectangle, 1 plane rectangle, 2 Shift decides (held: plane).
    int32_t mode = 2;
    bool active = false;
    bool held = false;
    bool open = false;
    bool plane = false;
    int32_t startX = 0, startY = 0;
    int32_t currentX = 0, currentY = 0;
    CaptureReceiver receiver;
};
State& GetState();

// Once, at the game set-up: keeps the scene manager (the game camera is the game view's).
void Begin(irr::scene::ISceneManager* sceneManager);
// The end of the client's run: lets the scene manager go.
void End();
bool HandleEvent(const irr::SEvent& event);
void UpdateRect(int32_t x, int32_t y);
void DrawRect();
std::optional<std::pair<double, double>> ProjectToPlane(int32_t sx, int32_t sy);
void SetBoxColours();
// The options' "mouse_selection_mode": 0 and 1 also fix the plane flag.
void SetMode(int32_t mode);
bool BoxOpen();
void ClearHeld();
// The rendering manager's frame while the box is open: the plane rectangle follows the camera.
void UpdateSelectionRectangle();

} // namespace mouse_selection

// The desktop the client's windows are placed on.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace platform
{

// A rectangle in desktop coordinates; right and bottom lie just outside it.
struct ScreenRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class Desktop
{
public:
    virtual ~Desktop() = default;
    // The part of the desktop that windows may use (without panels and docks); nothing when no display
    // can be asked.
    virtual std::optional<ScreenRect> WorkArea() const = 0;
    // The width and height of the primary screen; nothing when no display can be asked.
    virtual std::optional<std::pair<int32_t, int32_t>> PrimaryScreenSize() const { return std::nullopt; }
    // The height of a window's title bar as the window manager frames it; 0 when it does not say.
    virtual int32_t CaptionHeight() const { return 0; }
};

// The X11 desktop named by DISPLAY: the window manager's work area, else the whole screen.
Desktop& SystemDesktop();

} // namespace platform

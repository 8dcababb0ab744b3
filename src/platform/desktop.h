// The desktop the client's windows are placed on.
#pragma once

#include <cstdint>
#include <optional>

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
};

// The X11 desktop named by DISPLAY: the window manager's work area, else the whole screen.
Desktop& SystemDesktop();

} // namespace platform

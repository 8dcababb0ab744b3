// Drawing the user's eye to a top-level window from the desktop (its taskbar entry flashes or is marked).
#pragma once

namespace platform
{

// Sets or clears the window's request for attention (X11: the urgency hint of its window-manager hints,
// which the client clears itself once it has the focus). display is the X11 Display* the window lives on,
// window its id. False when there is no display or window.
bool SetWindowAttention(void* display, unsigned long window, bool wanted);
// Whether the window asks for attention now.
bool WindowWantsAttention(void* display, unsigned long window);

} // namespace platform

// The keyboard's lock indicators as the window system keeps them.
#pragma once

namespace platform
{

// Whether Scroll Lock is on (X11: the keyboard extension's "Scroll Lock" indicator). display is the X11
// Display* the game window lives on; false without one or when the server knows no such indicator.
bool ScrollLockOn(void* display);

} // namespace platform

// The game window asks for the player's attention (a server text of its own kind) until it has the focus.
#pragma once

namespace irr::video
{
class IVideoDriver;
}

// The driver's window (the OpenGL driver's X11 window) asks for attention on the desktop; nothing without
// a driver or for another driver.
void FlashWindow(irr::video::IVideoDriver* driver);
// The game window's, through the manager table's driver.
void FlashGameWindow();
// The frame's step: once the window is active, a request still standing is taken back.
void EndWindowAttentionWhenActive(irr::video::IVideoDriver* driver, bool windowActive);

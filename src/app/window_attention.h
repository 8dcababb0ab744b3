// The game window asks for the player's attention (a server text of its own kind) until it has the focus.
#pragma once

// The game window's taskbar entry asks for attention; nothing without a window.
void FlashGameWindow();
// The frame's step: once the window is active, a request still standing is taken back.
void EndWindowAttentionWhenActive(bool windowActive);

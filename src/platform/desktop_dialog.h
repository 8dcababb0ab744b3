// A message dialog of the desktop, for failures before the client's own window (and its message box)
// exists: a player who started the client from the desktop sees no terminal.
#pragma once

#include <string>

namespace platform
{

// Shows caption and text (UTF-8; invalid bytes are shown replaced) in a modal error dialog and waits until
// it is closed, or a termination request (CatchTerminationRequests) comes. Returns false at once, having shown nothing, when no display can be opened (no DISPLAY
// or WAYLAND_DISPLAY, or a display that does not answer): the caller's standard-error line is all there is.
// Main thread only. Implemented with GTK 3 in qv_platform_gtk.
bool ShowDesktopDialog(const std::string& caption, const std::string& text);

} // namespace platform

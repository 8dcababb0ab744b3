// How the desktop ends the client other than through its window: a termination request (SIGTERM: a
// desktop logout, `kill`) and the loss of the connection to the X server.
#pragma once

namespace platform
{

// From here on SIGTERM no longer ends the process at once: it only sets the flag that
// TerminationRequested reads, so the main loop can end in order, as when the window is closed.
void CatchTerminationRequests();
bool TerminationRequested();
// Back to the default: SIGTERM ends the process at once; the flag is cleared.
void ReleaseTerminationRequests();

// Called once when the connection to the X server breaks, before the process ends at once with code 1.
// Nothing of the window may be touched there any more. Null: the X library's default report and exit.
void SetDisplayLostHandler(void (*handler)());

} // namespace platform

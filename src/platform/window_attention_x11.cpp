/*
 * Sets, clears and reads the urgency flag in a window's WM hints, leaving the other hint flags
 * alone.
 */
#include "platform/window_attention.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform
{

bool SetWindowAttention(void* display, unsigned long window, bool wanted)
{
    if (display == nullptr || window == 0)
        return false;
    auto* x = static_cast<Display*>(display);
    // Keep the window's other hints (input, icon, group) as they are.
    XWMHints* hints = XGetWMHints(x, window);
    // A window without hints gets a zeroed set, in which only the urgency flag can be on.
    XWMHints fresh{};
    XWMHints* target = hints != nullptr ? hints : &fresh;
    if (wanted)
        target->flags |= XUrgencyHint;
    else
        target->flags &= ~XUrgencyHint;
    XSetWMHints(x, window, target);
    if (hints != nullptr)
        XFree(hints);
    // Xlib buffers requests; without the flush the change could wait for a later call.
    XFlush(x);
    return true;
}

bool WindowWantsAttention(void* display, unsigned long window)
{
    if (display == nullptr || window == 0)
        return false;
    XWMHints* hints = XGetWMHints(static_cast<Display*>(display), window);
    if (hints == nullptr)
        return false;
    const bool wanted = (hints->flags & XUrgencyHint) != 0;
    XFree(hints);
    return wanted;
}

} // namespace platform

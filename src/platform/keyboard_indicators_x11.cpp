#include "platform/keyboard_indicators.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform
{

bool ScrollLockOn(void* display)
{
    if (display == nullptr)
        return false;
    auto* x = static_cast<Display*>(display);
    // Asked once per display: the atom lives as long as the server.
    static Display* atomDisplay = nullptr;
    static Atom scrollLock = None;
    if (atomDisplay != x)
    {
        scrollLock = XInternAtom(x, "Scroll Lock", False);
        atomDisplay = x;
    }
    Bool on = False;
    if (scrollLock == None || !XkbGetNamedIndicator(x, scrollLock, nullptr, &on, nullptr, nullptr))
        return false;
    return on == True;
}

} // namespace platform

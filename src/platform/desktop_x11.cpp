#include "platform/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform
{
namespace
{

// The first rectangle of the window manager's _NET_WORKAREA (that of the first virtual desktop).
std::optional<ScreenRect> WindowManagerWorkArea(Display* display, Window root)
{
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea == None)
    {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data);
    std::optional<ScreenRect> area;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr)
    {
        // Format 32 properties arrive as longs whatever the width of long.
        const long* values = reinterpret_cast<const long*>(data);
        area = ScreenRect{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                          static_cast<int32_t>(values[0] + values[2]),
                          static_cast<int32_t>(values[1] + values[3])};
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    return area;
}

class X11Desktop final : public Desktop
{
public:
    std::optional<ScreenRect> WorkArea() const override
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
        {
            return std::nullopt;
        }
        const int screen = DefaultScreen(display);
        std::optional<ScreenRect> area = WindowManagerWorkArea(display, RootWindow(display, screen));
        if (!area)
        {
            // Without a window manager nothing is reserved: the whole screen is usable.
            area = ScreenRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        }
        XCloseDisplay(display);
        return area;
    }
};

} // namespace

Desktop& SystemDesktop()
{
    static X11Desktop desktop;
    return desktop;
}

} // namespace platform

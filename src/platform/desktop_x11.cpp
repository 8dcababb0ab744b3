/*
 * Answers each question about the desktop over an X connection of its own, opened at the start of
 * the call and closed before it returns, so no Display is shared between calls. What the window
 * manager publishes is read from window properties, and a value is used only after its type,
 * format and item count have been checked. A missing work area falls back to the whole screen, a
 * missing title bar height to 0.
 */
#include "platform/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform
{
namespace
{

// The first rectangle of the window manager's _NET_WORKAREA (that of the first virtual desktop).
std::optional<ScreenRect> WindowManagerWorkArea(Display* display, Window root)
{
    // True means the atom is only looked up, not created: None says that nobody on this server has
    // ever used the name, so no work area can have been set.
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
    // Offset and length count 32-bit units, so 0 and 4 fetch x, y, width and height of the first
    // desktop; further desktops only show up in remaining.
    const int status = XGetWindowProperty(display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data);
    std::optional<ScreenRect> area;
    // Success alone proves little: for a missing property the call also succeeds, with type None
    // and format 0.
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr)
    {
        // Format 32 properties arrive as longs whatever the width of long.
        const long* values = reinterpret_cast<const long*>(data);
        // The property holds a position and a size, the result holds edges: 0, 27, 1920, 1053
        // becomes left 0, top 27, right 1920, bottom 1080.
        area = ScreenRect{static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]),
                          static_cast<int32_t>(values[0] + values[2]),
                          static_cast<int32_t>(values[1] + values[3])};
    }
    // Outside the check above, because Xlib can hand back a buffer even when the property was not
    // usable.
    if (data != nullptr)
    {
        XFree(data);
    }
    return area;
}

// A 32-bit property of a window as longs; empty when it is missing or not of that type and size.
std::vector<long> CardinalProperty(Display* display, Window window, const char* name, Atom type, long count)
{
    const Atom property = XInternAtom(display, name, True);
    std::vector<long> values;
    if (property == None)
    {
        return values;
    }
    Atom actualType = None;
    int format = 0;
    unsigned long got = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // count is both the read limit and the number demanded: a shorter property is refused, a
    // longer one yields its first count items.
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &got,
                           &remaining, &data) == Success &&
        actualType == type && format == 32 && data != nullptr && got == static_cast<unsigned long>(count))
    {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    return values;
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

    std::optional<std::pair<int32_t, int32_t>> PrimaryScreenSize() const override
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
        {
            return std::nullopt;
        }
        const int screen = DefaultScreen(display);
        // Both macros read the Display structure, so the size is taken before the connection is
        // closed.
        const std::pair<int32_t, int32_t> size{DisplayWidth(display, screen), DisplayHeight(display, screen)};
        XCloseDisplay(display);
        return size;
    }

    // The top extent of the frame the window manager puts round its active window.
    int32_t CaptionHeight() const override
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
        {
            return 0;
        }
        const Window root = DefaultRootWindow(display);
        int32_t height = 0;
        std::vector<long> active = CardinalProperty(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
        // The window manager may name window 0 here when no window is active.
        if (!active.empty() && active[0] != 0)
        {
            // The extents come as left, right, top, bottom, hence index 2: 1, 1, 28, 1 gives a
            // height of 28.
            const std::vector<long> extents =
                CardinalProperty(display, static_cast<Window>(active[0]), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
            // An extent outside 1 to 999 is not believed and leaves the height at 0, the
            // interface's value for unknown.
            if (extents.size() == 4 && extents[2] > 0 && extents[2] < 1000)
            {
                height = static_cast<int32_t>(extents[2]);
            }
        }
        XCloseDisplay(display);
        return height;
    }
};

} // namespace

Desktop& SystemDesktop()
{
    static X11Desktop desktop;
    return desktop;
}

} // namespace platform

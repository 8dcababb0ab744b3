// The Scroll Lock indicator as the X server's keyboard extension keeps it.
#include "platform/keyboard_indicators.h"

#include <gtest/gtest.h>

// After gtest: the X11 headers define macros (None, Bool) that gtest's own names would meet.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

TEST(KeyboardIndicators, ScrollLockFollowsTheServersIndicator)
{
    EXPECT_FALSE(platform::ScrollLockOn(nullptr));
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Atom scrollLock = XInternAtom(display, "Scroll Lock", False);
    Bool before = False;
    ASSERT_TRUE(XkbGetNamedIndicator(display, scrollLock, nullptr, &before, nullptr, nullptr));
    for (const Bool on : {True, False, before})
    {
        ASSERT_TRUE(XkbSetNamedIndicator(display, scrollLock, True, on, False, nullptr));
        XSync(display, False);
        EXPECT_EQ(platform::ScrollLockOn(display), on == True);
    }
    XCloseDisplay(display);
}

// The urgency hint on a plain X11 window, and the game window's request through the OpenGL driver.
#include "platform/window_attention.h"

#include "app/window_attention.h"
#include "support/opengl_window.h"

#include <gtest/gtest.h>

// After gtest: the X11 headers define macros (None, Bool) that gtest's own names would meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

// Checks that a window's attention request can be raised and dropped without losing its other
// window manager hints, first on a bare Xlib window and then on the window an OpenGL driver
// exposes. The fixture opens a display connection and a window for each test and stores an input
// hint up front, so a test can see whether that hint survives. The driver tests raise the request
// with FlashWindow, end it with EndWindowAttentionWhenActive, and read the result through the
// display and window handles the driver reports.
class WindowAttentionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
        XWMHints hints{};
        // The flags field tells readers which members of the structure are valid, so input counts
        // only with InputHint set.
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(display_, window_, &hints);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, where the display may never have
        // opened and there is nothing to destroy or close.
        if (display_ == nullptr)
            return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
};

TEST_F(WindowAttentionTest, TheUrgencyHintComesAndGoesAndTheOtherHintsStay)
{
    EXPECT_FALSE(platform::WindowWantsAttention(display_, window_));
    EXPECT_TRUE(platform::SetWindowAttention(display_, window_, true));
    EXPECT_TRUE(platform::WindowWantsAttention(display_, window_));
    EXPECT_TRUE(platform::SetWindowAttention(display_, window_, false));
    EXPECT_FALSE(platform::WindowWantsAttention(display_, window_));

    // Xlib hands back an allocated copy of the hints, or null when the property is absent, so the
    // copy is released with XFree.
    XWMHints* hints = XGetWMHints(display_, window_);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((hints->flags & InputHint) != 0);
    EXPECT_EQ(hints->input, True);
    XFree(hints);
}

TEST_F(WindowAttentionTest, NoDisplayOrWindowIsRefused)
{
    EXPECT_FALSE(platform::SetWindowAttention(nullptr, window_, true));
    EXPECT_FALSE(platform::SetWindowAttention(display_, 0, true));
    EXPECT_FALSE(platform::WindowWantsAttention(nullptr, window_));
}

} // namespace

namespace
{

using GameWindowAttentionTest = OpenGlWindowTest;

bool DriverWindowWantsAttention(irr::video::IVideoDriver* driver)
{
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    return platform::WindowWantsAttention(data.OpenGLLinux.X11Display, data.OpenGLLinux.X11Window);
}

TEST_F(GameWindowAttentionTest, TheGameWindowAsksUntilItIsActive)
{
    FlashWindow(driver);
    EXPECT_TRUE(DriverWindowWantsAttention(driver));
    EndWindowAttentionWhenActive(driver, false);
    EXPECT_TRUE(DriverWindowWantsAttention(driver)) << "still in the background";
    EndWindowAttentionWhenActive(driver, true);
    EXPECT_FALSE(DriverWindowWantsAttention(driver));
    // Without a driver nothing is asked.
    FlashWindow(nullptr);
    // The request was already dropped above, so a true result here would mean that the call with a
    // null driver had still reached this window.
    EXPECT_FALSE(DriverWindowWantsAttention(driver));
}

} // namespace

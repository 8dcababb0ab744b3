#include "platform/window_attention.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

namespace
{

class WindowAttentionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(display_, window_, &hints);
    }
    void TearDown() override
    {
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

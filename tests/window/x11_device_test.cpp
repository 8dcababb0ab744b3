// The X11 device's window as the game creates it: at a stored position and size, borderless over
// the screen when maximised, back to its restored rectangle, and never reported as fullscreen.

#include <irrlicht.h>

#include <gtest/gtest.h>

// After the test framework, whose names clash with Xlib's macros.
#include "support/x11_window_geometry.h"

using namespace irr;

namespace
{

// Creates real OpenGL devices with one stored rectangle, 200 by 150 at (100, 50), and compares
// what X11 reports with what the device says about itself. The maximised flag is the only setting
// that differs between tests, so the same rectangle serves as the starting geometry in one and as
// the restore target in another. Each test that gets a device hands it to Close at the end.
IrrlichtDevice* CreateWindow(bool maximized)
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(200, 150);
    params.WindowPosition = core::position2di(100, 50);
    params.UseWindowPosition = true;
    params.Maximized = maximized;
    return createDeviceEx(params);
}

void Close(IrrlichtDevice* device)
{
    // closeDevice only asks the device to quit. The following run lets it process that request,
    // and drop then gives up the reference that createDeviceEx returned.
    device->closeDevice();
    device->run();
    device->drop();
}

} // namespace

TEST(X11Device, HonoursTheStoredPositionAndSize)
{
    IrrlichtDevice* device = CreateWindow(false);
    ASSERT_NE(device, nullptr);
    const WindowGeometry g = Geometry(device);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 50);
    EXPECT_EQ(g.width, 200u);
    EXPECT_EQ(g.height, 150u);
    EXPECT_FALSE(device->isFullscreen());
    EXPECT_FALSE(device->isBorderlessFullscreen());
    Close(device);
}

TEST(X11Device, MaximisedIsBorderlessUntilRestored)
{
    IrrlichtDevice* device = CreateWindow(true);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isBorderlessFullscreen());
    Display* display = DisplayOf(device);
    WindowGeometry g = Geometry(device);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.width, unsigned(DisplayWidth(display, DefaultScreen(display))));
    // recti takes two corners, not a size: 100 + 200 = 300 and 50 + 150 = 200. The stored
    // rectangle must be kept while the window covers the screen.
    EXPECT_EQ(device->getRestoredWindowRect(), core::recti(100, 50, 300, 200));

    device->restoreWindow();
    EXPECT_FALSE(device->isBorderlessFullscreen());
    // The earlier geometry was read before the restore, so it has to be queried again.
    g = Geometry(device);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.width, 200u);
    device->restoreWindow(); // not borderless: nothing
    EXPECT_FALSE(device->isBorderlessFullscreen());
    Close(device);
}

TEST(X11Device, CursorVisibilityFollowsTheClientAreaRules)
{
    IrrlichtDevice* device = CreateWindow(false);
    ASSERT_NE(device, nullptr);
    gui::ICursorControl* cursor = device->getCursorControl();
    EXPECT_TRUE(cursor->isInClientArea());
    cursor->setHiddenInClientArea(true);
    EXPECT_TRUE(cursor->isHiddenInClientArea());
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(cursor->getCustomCursor(), nullptr);
    cursor->setUseCustomCursor(true);
    EXPECT_TRUE(cursor->getUseCustomCursor());
    // Turning custom cursors on is separate from supplying one, so the flag reads true while the
    // pointer stays null.
    EXPECT_EQ(cursor->getCustomCursor(), nullptr) << "none set yet";
    device->setPumpWhileDeviceLost(true);
    EXPECT_TRUE(device->getPumpWhileDeviceLost());
    // run returns true until the device is told to close, so this has to come before Close.
    EXPECT_TRUE(device->run());
    Close(device);
}

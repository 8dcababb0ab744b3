// The engine-device manager's window with the OpenGL driver under Xvfb: placed where the settings keep
// it, titled, and at 640 x 480 when the user's size cannot be had.

#include "app/irrlicht_manager.h"
#include "gui/toolkit/qvgui_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// After the test framework, whose names clash with Xlib's macros.
#include "support/x11_window_geometry.h"

namespace
{

// Asks for a real 320 x 240 OpenGL window. A stored rectangle or another size set by the test
// takes precedence, and the GUI is made unless the test turns it off.
DeviceSetup OpenGlSetup()
{
    DeviceSetup setup;
    setup.graphics.driverType = kDriverOpenGL;
    setup.graphics.width = 320;
    setup.graphics.height = 240;
    setup.dataFolder = QV_DATA_DIR;
    return setup;
}

// Global because the path hook is a plain function without context. Each round of the test has to
// empty it first.
std::vector<std::string> requestedTextures;

// Hands the requested path back unchanged, so textures load as they would without the hook and
// only the list shows that it ran. Calls for phases other than 0 are not recorded.
irr::io::path& RecordingPathHook(irr::io::path& result, const irr::io::path& requested, irr::s32 phase,
                                 const irr::io::path&)
{
    if (phase == 0)
        requestedTextures.push_back(requested.c_str());
    result = requested;
    return result;
}

} // namespace

TEST(IrrlichtManagerWindow, ThePathHookIsInstalledOnlyWhenTheDriverHasDxtAndTheSettingsAskForDds)
{
    for (const bool dds : {true, false})
    {
        // The round with DDS on leaves entries behind; without this they would fail the round with
        // DDS off, which expects an empty list.
        requestedTextures.clear();
        DeviceSetup setup = OpenGlSetup();
        setup.withGui = false;
        setup.graphics.ddsTextures = dds;
        setup.texturePathHook = RecordingPathHook;
        IrrlichtManager manager;
        ASSERT_TRUE(manager.Initialize(setup));
        irr::video::IVideoDriver* driver = manager.GetVideoDriver();
        // The feature can be asked only of a running driver, hence after Initialize. A skip leaves
        // the whole test, including the second round.
        if (!driver->queryFeature(irr::video::EVDF_DXT_TEXTURES))
            GTEST_SKIP() << "the OpenGL driver here has no DXT textures";
        EXPECT_NE(driver->getTexture("UI/Images/Skin/window.png"), nullptr);
        EXPECT_EQ(requestedTextures.empty(), !dds) << "dds " << dds;
    }
}

TEST(IrrlichtManagerWindow, TheWindowTakesTheStoredRectangleAndTheGamesTitle)
{
    DeviceSetup setup = OpenGlSetup();
    // Right minus left is 400 and bottom minus top is 300, which replace the 320 x 240 of the
    // graphics settings.
    setup.window = {100, 50, 500, 350, false};
    IrrlichtManager manager;
    ASSERT_TRUE(manager.Initialize(setup)) << "no device; is DISPLAY set to an X server with GLX?";
    irr::IrrlichtDevice* device = manager.GetIrrlichtDevice();
    const WindowGeometry geometry = Geometry(device);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 50);
    EXPECT_EQ(geometry.width, 400u);
    EXPECT_EQ(geometry.height, 300u);
    EXPECT_EQ(WindowTitle(device), "Quorvane");
    ASSERT_NE(manager.GetGUIEnvironment(), nullptr);
    // The GUI's root has to match the window's real size, not the size in the graphics settings.
    EXPECT_EQ(manager.GetGUIEnvironment()->getRootGUIElement()->getAbsolutePosition().getSize(),
              irr::core::dimension2di(400, 300));

    // The new corners give 360 - 60 = 300 by 240 - 40 = 200, so both position and size change.
    ClientSettings moved;
    moved.windowX0 = 60;
    moved.windowY0 = 40;
    moved.windowX1 = 360;
    moved.windowY1 = 240;
    manager.PlaceWindow(moved);
    // Lets the device handle its pending window events before the geometry is read again.
    device->run();
    const WindowGeometry placed = Geometry(device);
    EXPECT_EQ(placed.x, 60);
    EXPECT_EQ(placed.y, 40);
    EXPECT_EQ(placed.width, 300u);
    EXPECT_EQ(placed.height, 200u);
}

TEST(IrrlichtManagerWindow, ARefusedSizeOpensTheWindowAt640x480)
{
    DeviceSetup setup = OpenGlSetup();
    setup.graphics.width = 1000;
    setup.graphics.height = 700;
    int refused = 0;
    // The manager's first device uses the null driver and so passes this test for OpenGL. The 1000
    // x 700 request is refused once, and the retry at 640 x 480 goes through to the engine.
    setup.createDevice = [&](const irr::SIrrlichtCreationParameters& parameters) -> irr::IrrlichtDevice*
    {
        // A display that offers only 640 x 480 windows.
        if (parameters.DriverType == irr::video::EDT_OPENGL &&
            parameters.WindowSize != irr::core::dimension2du(640, 480))
        {
            ++refused;
            return nullptr;
        }
        return irr::createDeviceEx(parameters);
    };
    IrrlichtManager manager;
    ASSERT_TRUE(manager.Initialize(setup));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(manager.GetVideoDriver()->getDriverType(), irr::video::EDT_OPENGL);
    const WindowGeometry geometry = Geometry(manager.GetIrrlichtDevice());
    EXPECT_EQ(geometry.width, 640u);
    EXPECT_EQ(geometry.height, 480u);
}

// The loading screen drawn from its layout in a real window with the client's image skin, with its bar at a
// third, against its stored picture; and the bar follows the progress.
#include "app/irrlicht_manager.h"
#include "app/loading_screen.h"
#include "gui/skin/qvgui_image_skin.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

namespace
{
constexpr irr::u32 kWidth = 320;
constexpr irr::u32 kHeight = 160;

Frame DrawLoading(irr::video::IVideoDriver* driver, qvgui::QVGUIEnvironment& environment, float progress)
{
    driver->beginScene(true, true, irr::video::SColor(255, 8, 10, 16));
    EXPECT_TRUE(DrawLoadingFrame(environment, progress));
    Frame frame = ReadBackBuffer(kWidth, kHeight);
    driver->endScene();
    return frame;
}
} // namespace

TEST(LoadingScreenPicture, TheLayoutWithItsBarFilledByTheProgressMatchesTheReference)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        // The bar is the image skin's.
        UseClientSkin(gui, device);
        ExpectMatchesReference(driver, DrawLoading(driver, *gui.environment, 1.0f / 3), "loading_screen");

        // Inside the bar (x 40 to 280, y 120 to 136) the skin's light fill reaches 40 + 240 * progress over
        // its dark face.
        const auto light = [](irr::video::SColor c)
        { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; };
        const auto dark = [](irr::video::SColor c)
        { return c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60; };
        const Frame empty = DrawLoading(driver, *gui.environment, 0.0f);
        const Frame third = DrawLoading(driver, *gui.environment, 1.0f / 3);
        const Frame full = DrawLoading(driver, *gui.environment, 1.0f);
        EXPECT_TRUE(dark(empty.at(60, 128)));
        EXPECT_TRUE(light(third.at(60, 128)));
        EXPECT_TRUE(dark(third.at(200, 128)));
        EXPECT_TRUE(light(full.at(60, 128)));
        EXPECT_TRUE(light(full.at(270, 128)));

        RemoveLoadingScreen(*gui.environment);
        EXPECT_EQ(gui.environment->getRootGUIElement()->getChildren().size(), 0u);
    }
    ClosePictureWindow(device);
}

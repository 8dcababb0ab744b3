// The loading screen drawn from its layout in a real window, with its bar at a third, against its stored
// picture; and the bar follows the progress.
#include "app/loading_screen.h"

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
        ExpectMatchesReference(driver, DrawLoading(driver, *gui.environment, 1.0f / 3), "loading_screen");

        // Inside the bar's frame (x 40 to 280, y 120 to 136): the fill reaches x 2 + 236 * progress.
        const irr::video::SColor fill(255, 0x40, 0xa0, 0xe0);
        const Frame empty = DrawLoading(driver, *gui.environment, 0.0f);
        const Frame full = DrawLoading(driver, *gui.environment, 1.0f);
        EXPECT_GT(ChannelDistance(empty.at(60, 128), fill), 40);
        EXPECT_LE(ChannelDistance(full.at(60, 128), fill), 12);
        EXPECT_LE(ChannelDistance(full.at(270, 128), fill), 12);

        RemoveLoadingScreen(*gui.environment);
        EXPECT_EQ(gui.environment->getRootGUIElement()->getChildren().size(), 0u);
    }
    ClosePictureWindow(device);
}

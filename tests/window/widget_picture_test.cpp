// The text and scrolling widgets drawn from their sample layout in the data folder, through the product skin
// and a data font, against a stored reference picture.

#include "widget_picture.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

// Loads a sample layout into a picture window of the size and compares the frame with its reference.
void ExpectSampleMatchesReference(const char* layout, u32 width, u32 topLevelElements, const char* reference)
{
    IrrlichtDevice* device = OpenPictureWindow(width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        PictureGui gui(device);
        ASSERT_NE(gui.font, nullptr);
        ASSERT_TRUE(gui.environment->loadGUI(layout, nullptr, 0));
        ASSERT_EQ(gui.environment->getRootGUIElement()->getChildren().size(), topLevelElements);
        ExpectMatchesReference(driver, gui.draw(driver, width, Height), reference);
    }
    ClosePictureWindow(device);
}

TEST(WidgetPicture, TextAndScrollingWidgetsMatchTheReference)
{
    ExpectSampleMatchesReference("UI/XML/Samples/text_and_scrolling.xml", Width, 5, "text_and_scrolling");
}

TEST(WidgetPicture, WindowButtonsAndMessageBoxMatchTheReference)
{
    ExpectSampleMatchesReference("UI/XML/Samples/windows_and_buttons.xml", 240, 2, "windows_and_buttons");
}

} // namespace

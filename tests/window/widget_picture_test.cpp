// The text and scrolling widgets drawn from their sample layout in the data folder, through the product skin
// and a data font, against a stored reference picture.

#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_quorvane_skin.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

// The product skin with a data font over a GUI environment of the picture window.
struct PictureGui
{
    explicit PictureGui(IrrlichtDevice* device)
        : environment(new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment())),
          factory(new qvgui::QVGUIElementFactory(environment))
    {
        environment->registerGUIElementFactory(factory);
        auto* skin = new qvgui::QVGUIQuorvaneSkin(device->getVideoDriver());
        font = device->getGUIEnvironment()->getFont("UI/Fonts/sans_14px.xml");
        skin->setFont(font);
        environment->setSkin(skin);
        skin->drop();
    }
    ~PictureGui()
    {
        environment->drop();
        factory->drop();
    }
    PictureGui(const PictureGui&) = delete;
    PictureGui& operator=(const PictureGui&) = delete;

    // Draws the GUI and reads the frame back before the swap.
    Frame draw(video::IVideoDriver* driver, u32 width, u32 height)
    {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        environment->drawAll();
        Frame frame = ReadBackBuffer(width, height);
        driver->endScene();
        return frame;
    }

    qvgui::QVGUIEnvironment* environment;
    qvgui::QVGUIElementFactory* factory;
    gui::IGUIFont* font = nullptr;
};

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

// The text and scrolling widgets drawn from their sample layout in the data folder, through the product skin
// and a data font, against a stored reference picture.

#include "gui/qvgui_element_factory.h"
#include "gui/qvgui_environment.h"
#include "gui/qvgui_quorvane_skin.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

TEST(WidgetPicture, TextAndScrollingWidgetsMatchTheReference)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();

    auto* environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    auto* factory = new qvgui::QVGUIElementFactory(environment);
    environment->registerGUIElementFactory(factory);
    auto* skin = new qvgui::QVGUIQuorvaneSkin(driver);
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont("UI/Fonts/sans_14px.xml");
    ASSERT_NE(font, nullptr);
    skin->setFont(font);
    environment->setSkin(skin);
    skin->drop();
    ASSERT_TRUE(environment->loadGUI("UI/XML/Samples/text_and_scrolling.xml", nullptr, 0));
    ASSERT_EQ(environment->getRootGUIElement()->getChildren().size(), 5u);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    environment->drawAll();
    const Frame frame = ReadBackBuffer(Width, Height);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "text_and_scrolling");

    environment->drop();
    factory->drop();
    ClosePictureWindow(device);
}

} // namespace

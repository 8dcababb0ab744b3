// The toolkit's picture in a real OpenGL window: an element drawing panes through the product skin and a
// sprite from one of the data folder's atlases, read back before the swap and compared with a stored
// reference within a tolerance. QV_UPDATE_REFERENCES=1 rewrites the reference from the current frame.

#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"

#include "picture_reference.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;

// Panes of each kind the product skin draws for widgets, and the map's "layer up" button sprite.
class SkinSampleElement : public qvgui::QVGUIContainer
{
public:
    SkinSampleElement(qvgui::QVGUIEnvironment* environment, qvgui::QVGUISpriteBank* sprites)
        : QVGUIContainer(environment, nullptr, core::recti(0, 0, Width, Height)), Sprites(sprites)
    {
    }

    void draw() override
    {
        gui::IGUISkin* skin = Environment->getSkin();
        const core::recti& clip = AbsoluteClippingRect;
        skin->draw3DWindowBackground(this, true, video::SColor(255, 40, 90, 160), core::recti(4, 4, 156, 116),
                                     &clip);
        skin->draw3DButtonPaneStandard(this, core::recti(12, 30, 72, 54), &clip);
        skin->draw3DButtonPanePressed(this, core::recti(84, 30, 144, 54), &clip);
        skin->draw3DSunkenPane(this, video::SColor(255, 20, 60, 40), false, true,
                               core::recti(12, 64, 104, 104), &clip);
        const s32 sprite = Sprites->getSpriteIndex("layer_up");
        if (sprite >= 0)
            Sprites->draw2DSprite(u32(sprite), core::position2di(116, 72), &clip);
        QVGUIContainer::draw();
    }

private:
    qvgui::QVGUISpriteBank* Sprites;
};

TEST(GuiPicture, ProductSkinPanesAndAnAtlasSpriteMatchTheReference)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();

    auto* environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
    auto* skin = new qvgui::QVGUIQuorvaneSkin(driver);
    environment->setSkin(skin);
    skin->drop();
    auto* sprites = new qvgui::QVGUISpriteBank(environment, driver);
    ASSERT_GT(sprites->loadAtlas("UI/Images/Map/map_buttons.txa", false), 0);
    ASSERT_GE(sprites->getSpriteIndex("layer_up"), 0);
    auto* sample = new SkinSampleElement(environment, sprites);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    environment->drawAll();
    const Frame frame = ReadBackBuffer(Width, Height);
    driver->endScene();
    ExpectMatchesReference(driver, frame, "skin_and_sprite");

    sample->remove();
    sample->drop();
    sprites->drop();
    environment->drop();
    ClosePictureWindow(device);
}

} // namespace

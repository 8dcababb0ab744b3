// The toolkit's picture in a real OpenGL window: an element drawing panes through the product skin and a
// sprite from one of the data folder's atlases, read back before the swap and compared with a stored
// reference within a tolerance. QV_UPDATE_REFERENCES=1 rewrites the reference from the current frame.

#include "gui/qvgui_element.h"
#include "gui/qvgui_environment.h"
#include "gui/qvgui_quorvane_skin.h"
#include "gui/qvgui_sprite_bank.h"

#include <irrlicht.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;
const char* const ReferencePath = QV_WINDOW_REFERENCE_DIR "/skin_and_sprite.png";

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

struct Frame
{
    std::vector<video::SColor> pixels;
    video::SColor at(u32 x, u32 y) const { return pixels[y * Width + x]; }
};

// The back buffer, rows from the top; under Xvfb the front buffer reads back black.
Frame ReadBackBuffer()
{
    std::vector<std::uint8_t> rgba(Width * Height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Frame frame;
    for (u32 y = 0; y < Height; ++y)
        for (u32 x = 0; x < Width; ++x)
        {
            const std::uint8_t* p = &rgba[((Height - 1 - y) * Width + x) * 4];
            frame.pixels.emplace_back(255, p[0], p[1], p[2]);
        }
    return frame;
}

bool WriteFrame(video::IVideoDriver* driver, const Frame& frame, const char* path)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(Width, Height));
    for (u32 y = 0; y < Height; ++y)
        for (u32 x = 0; x < Width; ++x)
            image->setPixel(x, y, frame.at(x, y));
    const bool written = driver->writeImageToFile(image, path);
    image->drop();
    return written;
}

int ChannelDistance(video::SColor a, video::SColor b)
{
    return std::max({std::abs(int(a.getRed()) - int(b.getRed())),
                     std::abs(int(a.getGreen()) - int(b.getGreen())),
                     std::abs(int(a.getBlue()) - int(b.getBlue()))});
}

TEST(GuiPicture, ProductSkinPanesAndAnAtlasSpriteMatchTheReference)
{
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2du(Width, Height);
    params.Bits = 24;
    IrrlichtDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr) << "no device; is DISPLAY set to an X server with GLX?";
    video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));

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
    const Frame frame = ReadBackBuffer();
    driver->endScene();

    if (const char* update = std::getenv("QV_UPDATE_REFERENCES"); update && std::string(update) == "1")
    {
        EXPECT_TRUE(WriteFrame(driver, frame, ReferencePath));
    }

    video::IImage* reference = driver->createImageFromFile(ReferencePath);
    ASSERT_NE(reference, nullptr) << ReferencePath << " is missing; run with QV_UPDATE_REFERENCES=1";
    ASSERT_EQ(reference->getDimension(), core::dimension2du(Width, Height));
    // Rasterisers may round a gradient step or an edge differently: a few pixels may differ, and those
    // only slightly.
    u32 differing = 0;
    int worst = 0;
    for (u32 y = 0; y < Height; ++y)
        for (u32 x = 0; x < Width; ++x)
        {
            const int distance = ChannelDistance(frame.at(x, y), reference->getPixel(x, y));
            worst = std::max(worst, distance);
            if (distance > 12)
                ++differing;
        }
    reference->drop();
    if (differing > Width * Height / 200)
    {
        const std::string actual = QV_TEST_OUTPUT_DIR "/skin_and_sprite.actual.png";
        WriteFrame(driver, frame, actual.c_str());
        ADD_FAILURE() << differing << " pixels differ from " << ReferencePath << " (worst channel distance "
                      << worst << "); the frame drawn is in " << actual;
    }

    sample->remove();
    sample->drop();
    sprites->drop();
    environment->drop();
    device->closeDevice();
    device->run();
    device->drop();
}

} // namespace

// The OpenGL driver's services that the game's renderer needs: DXT textures drawn from their
// blocks, render targets drawn, copied and read back, special parameters, the scissor, and a
// texture requested on a worker thread drawn on the main thread. Frames are read from the back
// buffer before the swap (under Xvfb the front buffer reads back black).

#include "support/dds_fixture.h"
#include "support/temp_folder.h"

#include "support/opengl_window.h"

#include <fstream>
#include <thread>

using namespace irr;

namespace
{

constexpr u32 Size = OpenGlWindowTest::Size;
using Rgb = OpenGlWindowTest::Rgb;

struct OpenGlParity : OpenGlWindowTest
{
    // Draws the texture over the whole back buffer.
    void DrawWhole(video::ITexture* texture)
    {
        const core::dimension2du& size = texture->getOriginalSize();
        driver->draw2DImage(texture, core::recti(0, 0, Size, Size),
                            core::recti(0, 0, size.Width, size.Height));
    }
};

} // namespace

TEST_F(OpenGlParity, DxtTextureUploadsEveryLevelAndDraws)
{
    if (!driver->queryFeature(video::EVDF_DXT_TEXTURES))
        GTEST_SKIP() << "no DXT compression on this GL";
    DdsFixture dds;
    dds.width = dds.height = 8;
    dds.mipCount = 4;
    dds.block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}; // every texel colour 0: pure red
    const std::vector<uint8_t> bytes = dds.Bytes();
    io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()),
                                                                        s32(bytes.size()), "red.dds", false);
    const s64 before = driver->getTextureMemoryInUse();
    video::ITexture* texture = driver->getTexture(file);
    file->drop();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getColorFormat(), video::ECF_DXT1);
    EXPECT_TRUE(texture->hasMipMaps());
    EXPECT_EQ(driver->getTextureMemoryInUse() - before, 32 + 8 + 8 + 8);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    DrawWhole(texture);
    EXPECT_EQ(CentrePixel(), (Rgb{255, 0, 0}));
    driver->endScene();

    driver->removeTexture(texture);
    EXPECT_EQ(driver->getTextureMemoryInUse(), before);
}

TEST_F(OpenGlParity, RenderTargetIsDrawnCopiedAndReadBack)
{
    EXPECT_TRUE(driver->setSpecialParam(video::ESP_PREMULTIPLIED_ALPHA, 1));
    EXPECT_TRUE(driver->setSpecialParam(video::ESP_PREMULTIPLIED_ALPHA, 0));
    EXPECT_TRUE(driver->setSpecialParam(video::ESP_SKIP_3D_STATES, 0));
    EXPECT_TRUE(driver->setSpecialParam(video::ESP_RENDER_SCALE, 0.5f));
    EXPECT_FALSE(driver->setSpecialParam(99, 1));
    EXPECT_FALSE(driver->getDriverOptions()) << "no present thread on OpenGL";

    video::ITexture* drawn = driver->addRenderTargetTexture(core::dimension2du(32, 32), "drawn");
    video::ITexture* copy = driver->addRenderTargetTexture(core::dimension2du(32, 32), "copy");
    video::ITexture* fallback = driver->addRenderTargetTexture(core::dimension2du(32, 32), "default");
    ASSERT_TRUE(drawn && copy && fallback);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    driver->setRenderTarget(drawn, true, true, video::SColor(255, 0, 255, 0));
    driver->setRenderTarget(0, false, false);
    EXPECT_TRUE(driver->copyRenderTarget(drawn, copy, false));

    // With a default target set, "no texture" draws into it and the back buffer keeps its blue.
    EXPECT_TRUE(driver->setRenderTargetDefault(fallback));
    driver->setRenderTarget(0, true, true, video::SColor(255, 255, 0, 0));
    EXPECT_EQ(driver->getCurrentRenderTargetOriginalSize(), core::dimension2du(32, 32));
    EXPECT_TRUE(driver->setRenderTargetDefault(nullptr));
    driver->setRenderTarget(0, false, false);
    EXPECT_EQ(driver->getCurrentRenderTargetOriginalSize(), core::dimension2du(Size, Size));
    EXPECT_EQ(CentrePixel(), (Rgb{0, 0, 255}));

    DrawWhole(copy);
    EXPECT_EQ(CentrePixel(), (Rgb{0, 255, 0}));
    DrawWhole(fallback);
    EXPECT_EQ(CentrePixel(), (Rgb{255, 0, 0}));
    driver->endScene();
}

TEST_F(OpenGlParity, ScissorClipsDrawingAndAnEmptyOneDrawsNothing)
{
    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    driver->enableScissorTest(true);
    driver->setScissorRect(core::recti(0, 0, Size / 2, Size));
    driver->draw2DRectangle(video::SColor(255, 255, 255, 255), core::recti(0, 0, Size, Size));
    EXPECT_EQ(BackBufferPixel(8, 8), (Rgb{255, 255, 255}));
    EXPECT_EQ(BackBufferPixel(Size - 8, 8), (Rgb{0, 0, 255}));

    driver->setScissorRect(core::recti(10, 10, 10, 10));
    driver->draw2DRectangle(video::SColor(255, 0, 0, 0), core::recti(0, 0, Size, Size));
    EXPECT_EQ(BackBufferPixel(8, 8), (Rgb{255, 255, 255}));
    driver->enableScissorTest(false);
    driver->endScene();
}

TEST_F(OpenGlParity, TextureRequestedOnAWorkerDrawsOnTheMainThread)
{
    TempFolder folder;
    const std::string path = folder.File("green.ppm");
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n4 4\n255\n";
        for (int i = 0; i < 16; ++i)
            out << '\x00' << '\xFF' << '\x00';
    }
    video::ITexture* texture = nullptr;
    std::thread worker([&] { texture = driver->getTexture(path.c_str()); });
    worker.join();
    ASSERT_NE(texture, nullptr);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    DrawWhole(texture);
    EXPECT_EQ(CentrePixel(), (Rgb{0, 255, 0}));
    driver->endScene();
    EXPECT_GT(texture->LastUsedTime, 0);
}

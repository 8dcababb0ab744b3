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

// Runs an OpenGL driver through one scene per test and judges it by pixels read from the back
// buffer between beginScene and endScene. The colour a draw should leave differs from the colour
// the scene was cleared to, so a draw that did nothing fails the test. DrawWhole stretches a
// texture over the window, so that the centre pixel tells what the texture holds. The shader test
// works through a callback object, which the driver calls during the draw and which looks up its
// uniform by name the first time.
constexpr u32 Size = OpenGlWindowTest::Size;
using Rgb = OpenGlWindowTest::Rgb;

struct OpenGlParity : OpenGlWindowTest
{
    // Draws the texture over the whole back buffer.
    void DrawWhole(video::ITexture* texture)
    {
        // The source rectangle is the whole texture at its original size, so even a 4 x 4 texture
        // is stretched over the full window and covers the centre pixel.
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
    // A full chain for an 8 x 8 texture: 8, 4, 2 and 1 pixels wide.
    dds.mipCount = 4;
    dds.block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}; // every texel colour 0: pure red
    const std::vector<uint8_t> bytes = dds.Bytes();
    // The last argument leaves the memory with the caller, so the bytes must stay until the file
    // is dropped. The cast is needed because the call takes a pointer to non-const memory.
    io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()),
                                                                        s32(bytes.size()), "red.dds", false);
    // The count is taken before loading, so that textures the driver already holds do not enter
    // the sum.
    const s64 before = driver->getTextureMemoryInUse();
    video::ITexture* texture = driver->getTexture(file);
    file->drop();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getColorFormat(), video::ECF_DXT1);
    EXPECT_TRUE(texture->hasMipMaps());
    // DXT1 takes 8 bytes for a block of 4 x 4 texels. The 8 x 8 level has four blocks, 32 bytes;
    // the 4 x 4, 2 x 2 and 1 x 1 levels take one whole block each, which makes 56.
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
    // A parameter number the driver does not know has to be refused, not silently accepted.
    EXPECT_FALSE(driver->setSpecialParam(99, 1));
    EXPECT_FALSE(driver->getDriverOptions()) << "no present thread on OpenGL";

    video::ITexture* drawn = driver->addRenderTargetTexture(core::dimension2du(32, 32), "drawn");
    video::ITexture* copy = driver->addRenderTargetTexture(core::dimension2du(32, 32), "copy");
    video::ITexture* fallback = driver->addRenderTargetTexture(core::dimension2du(32, 32), "default");
    ASSERT_TRUE(drawn && copy && fallback);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    // Clearing is the only drawing done to this target: it turns green, and the next call goes
    // back to the back buffer without clearing it, so its blue stays.
    driver->setRenderTarget(drawn, true, true, video::SColor(255, 0, 255, 0));
    driver->setRenderTarget(0, false, false);
    EXPECT_TRUE(driver->copyRenderTarget(drawn, copy, false));

    // With a default target set, "no texture" draws into it and the back buffer keeps its blue.
    EXPECT_TRUE(driver->setRenderTargetDefault(fallback));
    // A null texture now stands for the fallback target, so this clear turns the fallback red. The
    // size of 32 x 32 read next shows that the back buffer is not the current target.
    driver->setRenderTarget(0, true, true, video::SColor(255, 255, 0, 0));
    EXPECT_EQ(driver->getCurrentRenderTargetOriginalSize(), core::dimension2du(32, 32));
    EXPECT_TRUE(driver->setRenderTargetDefault(nullptr));
    // Only after the default is taken away does null mean the back buffer again. Its blue centre
    // proves that the red clear went elsewhere.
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
    // The test is switched on after beginScene, because in OpenGL the scissor also cuts the clear.
    driver->enableScissorTest(true);
    driver->setScissorRect(core::recti(0, 0, Size / 2, Size));
    driver->draw2DRectangle(video::SColor(255, 255, 255, 255), core::recti(0, 0, Size, Size));
    EXPECT_EQ(BackBufferPixel(8, 8), (Rgb{255, 255, 255}));
    EXPECT_EQ(BackBufferPixel(Size - 8, 8), (Rgb{0, 0, 255}));

    // An empty rectangle must not count as no clipping. The pixel at 8, 8 lies in the earlier left
    // half, so it would turn black if the old rectangle stayed in force or the clipping fell away.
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
        // The inner block closes the stream, so the whole picture is on disk before the worker
        // opens it.
        std::ofstream out(path, std::ios::binary);
        out << "P6\n4 4\n255\n";
        // Sixteen pixels of three bytes follow the header. They are written as single characters,
        // since a string would end at its first zero byte.
        for (int i = 0; i < 16; ++i)
            out << '\x00' << '\xFF' << '\x00';
    }
    video::ITexture* texture = nullptr;
    std::thread worker([&] { texture = driver->getTexture(path.c_str()); });
    // Joining makes the worker's write to the pointer visible here, so it needs no lock.
    worker.join();
    ASSERT_NE(texture, nullptr);

    driver->beginScene(true, true, video::SColor(255, 0, 0, 255));
    DrawWhole(texture);
    EXPECT_EQ(CentrePixel(), (Rgb{0, 255, 0}));
    driver->endScene();
    EXPECT_GT(texture->LastUsedTime.load(), 0);
}

namespace
{

// Sets the tint uniform by the id the driver gave its name.
class TintById : public video::IShaderConstantSetCallBack
{
public:
    // Keeps a reference and no copy, so the array has to live as long as anything is drawn with
    // this material.
    explicit TintById(const f32 (&tint)[4]) : tint_(tint) {}
    void OnSetConstants(video::IMaterialRendererServices* services, s32) override
    {
        // The id is asked for on the first call, because the callback is made before the shader it
        // serves. Later calls reuse it; if the name was not found, the next call asks again.
        if (id_ == video::IMaterialRendererServices::NoShaderConstantId)
            id_ = services->getShaderConstantId("tint");
        set = services->setPixelShaderConstant(id_, tint_, 4);
    }
    // Stays false until the driver has called back and accepted the value, so one check covers
    // both.
    bool set = false;

private:
    const f32 (&tint_)[4];
    u8 id_ = video::IMaterialRendererServices::NoShaderConstantId;
};

} // namespace

TEST_F(OpenGlParity, ShaderConstantsAreSetById)
{
    video::IGPUProgrammingServices* gpu = driver->getGPUProgrammingServices();
    const f32 tint[4] = {1.f, 0.f, 1.f, 1.f};
    TintById* callback = new TintById(tint);
    const s32 material = gpu->addHighLevelShaderMaterial(
        "void main() { gl_Position = gl_Vertex; }", "main", video::EVST_VS_1_1,
        "uniform vec4 tint; void main() { gl_FragColor = tint; }", "main", video::EPST_PS_1_1, callback);
    // Gives up the creator's reference and leaves the driver's. If the material had failed, the
    // pointer would be stale from here on, so the check on the next line comes before it is used
    // again.
    callback->drop();
    ASSERT_GE(material, 0);

    video::IMaterialRendererServices* services =
        dynamic_cast<video::IMaterialRendererServices*>(driver->getMaterialRenderer(material));
    ASSERT_NE(services, nullptr);
    // The same name has to give the same id each time, names differ by case, and the id leads back
    // to the name.
    const u8 id = services->getShaderConstantId("tint");
    EXPECT_EQ(services->getShaderConstantId("tint"), id);
    EXPECT_NE(services->getShaderConstantId("Tint"), id);
    EXPECT_STREQ(services->getShaderConstantName(id), "tint");

    video::S3DVertex quad[4];
    // The vertex shader passes positions on without a matrix, so these are clip coordinates and -1
    // to 1 covers the whole window.
    const f32 corners[4][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    for (int i = 0; i < 4; ++i)
        quad[i].Pos.set(corners[i][0], corners[i][1], 0.f);
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    video::SMaterial shaded;
    shaded.MaterialType = video::E_MATERIAL_TYPE(material);
    shaded.Lighting = false;
    // With culling off, the winding of the two triangles does not matter.
    shaded.BackfaceCulling = false;

    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    driver->setMaterial(shaded);
    driver->drawIndexedTriangleList(quad, 4, indices, 2);
    EXPECT_TRUE(callback->set);
    EXPECT_EQ(CentrePixel(), (Rgb{255, 0, 255}));
    driver->endScene();
}

// Engine additions that only a real driver shows: the OpenGL driver draws mesh buffers of the
// vertices with three and four coordinate pairs, reports the pitch of a locked texture, and textures
// read from files read them again on request.

#include "rendering/texture_reload.h"
#include "support/opengl_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

using namespace irr;

namespace
{

using OpenGlWindow = OpenGlWindowTest;
constexpr u32 Size = OpenGlWindowTest::Size;

// A quad over the middle of the screen in clip space, in the vertex colour.
template <class Buffer> Buffer* ColouredQuad(video::SColor colour)
{
    Buffer* buffer = new Buffer;
    const f32 corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& corner : corners)
    {
        typename std::remove_reference<decltype(buffer->Vertices[0])>::type vertex;
        vertex.Pos.set(corner[0], corner[1], 0.f);
        vertex.Color = colour;
        buffer->Vertices.push_back(vertex);
    }
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    for (u16 index : indices)
        buffer->Indices.push_back(index);
    buffer->Material.Lighting = false;
    buffer->Material.BackfaceCulling = false;
    buffer->Material.ZBuffer = video::ECFN_ALWAYS;
    return buffer;
}

// Writes a 4x4 picture of one colour to a PNG file.
void WritePicture(video::IVideoDriver* driver, const std::string& path, video::SColor colour)
{
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
    image->fill(colour);
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str()));
    image->drop();
}

// The first texel of a texture, as the device holds it.
video::SColor FirstTexel(video::ITexture* texture)
{
    const void* texels = texture->lock(video::ETLM_READ_ONLY);
    const video::SColor colour = texels ? *static_cast<const video::SColor*>(texels) : video::SColor(0);
    texture->unlock();
    return colour;
}

} // namespace

TEST_F(OpenGlWindow, DrawsMeshBuffersOfTheWiderVertices)
{
    const video::SColor colours[2] = {video::SColor(255, 220, 30, 40), video::SColor(255, 30, 200, 60)};
    scene::IMeshBuffer* buffers[2] = {ColouredQuad<scene::SMeshBuffer3TCoords>(colours[0]),
                                      ColouredQuad<scene::SMeshBuffer4TCoords>(colours[1])};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(device->run());
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        driver->setTransform(video::ETS_PROJECTION, core::IdentityMatrix);
        driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        driver->setMaterial(buffers[i]->getMaterial());
        driver->drawMeshBuffer(buffers[i]);
        const std::array<int, 3> pixel = OpenGlWindow::CentrePixel();
        driver->endScene();
        EXPECT_NEAR(pixel[0], colours[i].getRed(), 2) << "vertex type " << buffers[i]->getVertexType();
        EXPECT_NEAR(pixel[1], colours[i].getGreen(), 2);
        EXPECT_NEAR(pixel[2], colours[i].getBlue(), 2);
        buffers[i]->drop();
    }
}

TEST_F(OpenGlWindow, LockReportsTheRowPitch)
{
    video::ITexture* texture = driver->addTexture(core::dimension2du(16, 8), "pitch", video::ECF_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    s32 pitch = 0;
    ASSERT_NE(texture->lock(video::ETLM_READ_ONLY, 0, &pitch), nullptr);
    texture->unlock();
    EXPECT_EQ(pitch, 64);
    EXPECT_FALSE(texture->unload());
}

TEST_F(OpenGlWindow, TexturesReadFromFilesReadTheirChangedFilesAgain)
{
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / ("reload-" + std::to_string(getpid()) + ".png")).string();
    const video::SColor before(255, 200, 20, 20), after(255, 20, 20, 200);
    WritePicture(driver, path, before);
    video::ITexture* fromFile = driver->getTexture(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    video::ITexture* inMemory = driver->addTexture(core::dimension2du(4, 4), "made in memory", video::ECF_A8R8G8B8);
    ASSERT_NE(inMemory, nullptr);
    EXPECT_EQ(FirstTexel(fromFile).color, before.color);

    WritePicture(driver, path, after);
    EXPECT_EQ(rendering::ReloadTexturesFromFiles(*driver), 1);
    EXPECT_EQ(FirstTexel(fromFile).color, after.color);

    // A file that is gone leaves its texture as it was.
    std::filesystem::remove(path);
    EXPECT_EQ(rendering::ReloadTexturesFromFiles(*driver), 0);
    EXPECT_EQ(FirstTexel(fromFile).color, after.color);
}

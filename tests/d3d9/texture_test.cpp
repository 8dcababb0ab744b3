// The Direct3D 9 driver's textures: compressed levels, the memory they count, unloading and loading
// again from the file, render targets that outlive a device reset, and antialiased targets resolved
// into their companion.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::SColor;

//! A DXT5 DDS file of width x height with the given number of levels, level n's bytes all n + 1.
//! Returns the bytes of the data after the header.
std::uint32_t WriteDxt5File(const char* path, std::uint32_t width, std::uint32_t height, std::uint32_t levels)
{
    // 31 values of four bytes make the 124 bytes of the header; the magic word is not part of them
    // and is written separately.
    std::vector<std::uint32_t> header(31, 0);
    header[0] = 124;                                  // header size
    header[1] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000;   // caps, height, width, pixel format, mip count
    header[2] = height;
    header[3] = width;
    header[6] = levels;
    header[18] = 32;                                  // pixel format size
    header[19] = 0x4;                                 // four-character code
    std::memcpy(&header[20], "DXT5", 4);
    header[26] = 0x1000 | 0x400000 | 0x8;             // texture, mip map, complex
    std::ofstream file(path, std::ios::binary);
    file.write("DDS ", 4);
    file.write(reinterpret_cast<const char*>(header.data()), header.size() * 4);
    std::uint32_t bytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level)
    {
        // DXT5 stores each block of 4 x 4 texels in 16 bytes and rounds partial blocks up, so a 1
        // x 1 level still takes 16 bytes and an 8 x 2 level takes 32.
        const std::uint32_t size = ((width + 3) / 4) * ((height + 3) / 4) * 16;
        file.write(std::vector<char>(size, char(level + 1)).data(), size);
        bytes += size;
        // Each side stops at 1 by itself. From 256 x 64 the height gets there at level 6, the
        // width only at level 8.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return bytes;
}

class Textures : public EngineDeviceTest
{
};

TEST_F(Textures, ACompressedTextureFillsEveryLevelItsFileDeclares)
{
    // Nine levels are the full chain from 256 x 64 down to 1 x 1. Their sizes are 16384, 4096,
    // 1024, 256, 64, 32 and three times 16, together 21904 bytes.
    const std::uint32_t dataBytes = WriteDxt5File("levels.dds", 256, 64, 9);
    const irr::s64 before = driver_->getTextureMemoryInUse();
    irr::video::ITexture* texture = driver_->getTexture("levels.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getColorFormat(), irr::video::ECF_UNKNOWN);
    EXPECT_EQ(texture->getPitch(), 0u);
    // The count must rise by 21904 + 220 = 22124. The same 220 is expected of the single-level
    // texture in the unloading test, so it depends on neither size nor level count.
    EXPECT_EQ(driver_->getTextureMemoryInUse() - before, irr::s64(dataBytes + 220));
    // Levels 6, 7 and 8 are 4 x 1, 2 x 1 and 1 x 1, smaller than a block but still 16 bytes each.
    // Byte 15 is therefore the last one of such a level, and reading it shows that the whole block
    // was filled.
    for (irr::u32 level : {0u, 6u, 7u, 8u})
    {
        SCOPED_TRACE(level);
        const auto* texels = static_cast<const unsigned char*>(texture->lock(irr::video::ETLM_READ_ONLY, level));
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texels[0], level + 1);
        EXPECT_EQ(texels[15], level + 1);
        texture->unlock();
    }
}

TEST_F(Textures, AnImageWiderThanTheDeviceAllowsIsScaledIntoItsTexture)
{
    const irr::u32 limit = driver_->getMaxTextureSize().Width;
    ASSERT_GT(limit, 0u);
    driver_->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    // Twice the widest texture: its left half red, its right half blue.
    const SColor red(255, 255, 0, 0), blue(255, 0, 0, 255);
    irr::video::IImage* image = driver_->createImage(irr::video::ECF_A8R8G8B8, {limit * 2, 1});
    for (irr::u32 x = 0; x < limit * 2; ++x)
        image->setPixel(x, 0, x < limit ? red : blue);
    irr::video::ITexture* texture = driver_->addTexture("too-wide", image);
    // createImage hands its reference to the caller. It is given back before the assertions, so a
    // failing one does not leak the image.
    image->drop();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->getSize().Width, limit);
    const auto* texels = static_cast<const irr::u32*>(texture->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(texels, nullptr);
    // The two samples lie in the middle of each half: they correspond to source columns near limit
    // / 2 and limit * 3 / 2, far from the edge where scaling may mix red and blue. Both are in row
    // 0, so the pitch plays no part.
    EXPECT_EQ(texels[limit / 4], red.color);
    EXPECT_EQ(texels[limit * 3 / 4], blue.color);
    texture->unlock();
}

TEST_F(Textures, AnUnloadedTextureGivesItsMemoryBackAndLoadsItselfWhenLocked)
{
    const std::uint32_t dataBytes = WriteDxt5File("unload.dds", 64, 64, 1);
    const irr::s64 before = driver_->getTextureMemoryInUse();
    irr::video::ITexture* texture = driver_->getTexture("unload.dds");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->unload());
    EXPECT_EQ(driver_->getTextureMemoryInUse(), before);
    // A second unload finds nothing left to release and reports false.
    EXPECT_FALSE(texture->unload());

    // The lock has to read unload.dds again, so the file must still be in place at this point. The
    // 64 x 64 level is 16 x 16 blocks or 4096 bytes, which brings the count back to 4316 above the
    // start.
    ASSERT_NE(texture->lock(irr::video::ETLM_READ_ONLY), nullptr);
    texture->unlock();
    EXPECT_EQ(driver_->getTextureMemoryInUse() - before, irr::s64(dataBytes + 220));

    texture->setUnloadable(false);
    EXPECT_FALSE(texture->unload());
    // Render targets are never unloaded.
    EXPECT_FALSE(driver_->addRenderTargetTexture({16, 16}, "never-unloaded")->unload());
}

TEST_F(Textures, RemovingATextureTakesItsMemoryOffTheCount)
{
    const irr::s64 before = driver_->getTextureMemoryInUse();
    WriteDxt5File("removed.dds", 32, 32, 1);
    irr::video::ITexture* texture = driver_->getTexture("removed.dds");
    ASSERT_NE(texture, nullptr);
    // Without this check the last comparison would also pass if loading had never been counted.
    EXPECT_GT(driver_->getTextureMemoryInUse(), before);
    driver_->removeTexture(texture);
    EXPECT_EQ(driver_->getTextureMemoryInUse(), before);
}

TEST_F(Textures, AnAntialiasRequestWithoutMultisamplingMakesAnOrdinaryTarget)
{
    irr::video::ITexture* target = driver_->addRenderTargetTexture({32, 32}, "aa-target", irr::video::ECF_A8R8G8B8, 4);
    ASSERT_NE(target, nullptr);
    // A multisampled target registers its companion under its own name with this suffix, as the
    // last test shows. Finding none means that the request for 4 samples fell back to a plain
    // target.
    EXPECT_EQ(driver_->findTexture("aa-target_INTERNAL"), nullptr);
    ASSERT_TRUE(driver_->beginScene(true, true, SColor(255, 0, 0, 0)));
    ASSERT_TRUE(driver_->setRenderTarget(target, true, false, SColor(255, 0, 0, 255)));
    // Reads the target that is bound now, so it has to come before the switch back to the default
    // one.
    EXPECT_EQ(RenderTargetPixel(DeviceOf(driver_), 1, 1), 0xff0000ffu);
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, false, false));
    driver_->endScene();
}

TEST_F(Textures, ARenderTargetIsMadeAgainAfterADeviceReset)
{
    // Made before the resize, so the same texture pointer has to work on both sides of the reset.
    // Direct3D 9 refuses a reset while default-pool resources such as render targets are still
    // held, so the surface cannot simply be kept.
    irr::video::ITexture* target = driver_->addRenderTargetTexture({32, 32}, "reset-target", irr::video::ECF_A8R8G8B8);
    driver_->OnResize({80, 60});
    ASSERT_TRUE(driver_->beginScene(true, true, SColor(255, 0, 0, 0)));
    ASSERT_TRUE(driver_->checkDriverReset());
    ASSERT_TRUE(driver_->setRenderTarget(target, true, false, SColor(255, 0, 255, 0)));
    EXPECT_EQ(RenderTargetPixel(DeviceOf(driver_), 1, 1), 0xff00ff00u);
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, false, false));
    driver_->endScene();
}

// Creates its own device because it needs one with 4 samples, and so has to end the scene and drop
// the device itself.
TEST(AntialiasedTextures, ResolveIntoTheirCompanionWhichLeavesTheRegistryWithThem)
{
    // Declared before the device, which is given its address, so that it outlives the device.
    LogRecorder log;
    irr::IrrlichtDevice* device = CreateEngineDevice(&log, 4);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::ITexture* target = driver->addRenderTargetTexture({32, 32}, "aa", irr::video::ECF_A8R8G8B8, 4);
    irr::video::ITexture* companion = driver->findTexture("aa_INTERNAL");
    ASSERT_NE(companion, nullptr);

    ASSERT_TRUE(driver->beginScene(true, true, SColor(255, 0, 0, 0)));
    // Leaves the given texture bound as the render target. The returned pointer no longer owns a
    // reference and is good only for comparing; it is null if the target could not be set.
    auto depthOf = [&](irr::video::ITexture* texture) {
        IDirect3DSurface9* depth = nullptr;
        if (driver->setRenderTarget(texture, false, false))
            DeviceOf(driver)->GetDepthStencilSurface(&depth);
        if (depth)
            depth->Release(); // the device keeps it
        return depth;
    };
    // Depth buffers follow the multisampling: the companion's is not the target's.
    EXPECT_NE(depthOf(companion), depthOf(target));
    // Binds the target explicitly, because the order in which the two depthOf calls above ran, and
    // so which texture they left bound, is not fixed by the language.
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, SColor(255, 0, 0, 255)));
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false));
    // The companion is read only after this call, which brings the cleared blue over from the
    // multisampled surface.
    target->refreshRenderTarget();
    // The target itself has no texels; its companion has the resolved ones.
    EXPECT_EQ(target->lock(irr::video::ETLM_READ_ONLY), nullptr);
    const auto* texels = static_cast<const irr::u32*>(companion->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(texels, nullptr);
    // Setting the alpha bits on the texel leaves only its colour to be compared: 0x000000ff and
    // 0xff0000ff both pass.
    EXPECT_EQ(texels[0] | 0xff000000u, 0xff0000ffu);
    companion->unlock();
    driver->endScene();

    // The companion goes with its target, so its pointer must not be used from here on.
    driver->removeTexture(target);
    EXPECT_EQ(driver->findTexture("aa_INTERNAL"), nullptr);
    device->drop();
}

} // namespace
} // namespace qv::d3d9_tests

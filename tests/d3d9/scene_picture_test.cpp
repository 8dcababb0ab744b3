// The small scene of the OpenGL window test drawn by the Direct3D 9 driver and compared with the
// OpenGL picture.
#include "direct3d9_test_device.h"

#include "support/small_scene.h"

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using qv::small_scene::Picture;
using qv::small_scene::Size;

//! The device's render target 0 as RGB rows from the top, read through a system-memory copy; empty
//! when it could not be read.
Picture ReadRenderTarget(IDirect3DDevice9* device)
{
    Picture picture;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(device->GetRenderTarget(0, &back)))
        return picture;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (desc.Width != Size || desc.Height != Size)
        ADD_FAILURE() << "render target " << desc.Width << " x " << desc.Height;
    else if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)))
    {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(device->GetRenderTargetData(back, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            for (irr::u32 y = 0; y < Size; ++y)
            {
                const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const unsigned char*>(locked.pBits) +
                                                                    y * locked.Pitch);
                for (irr::u32 x = 0; x < Size; ++x)
                    for (int shift : {16, 8, 0})
                        picture.push_back(std::uint8_t(row[x] >> shift));
            }
            copy->UnlockRect();
        }
        copy->Release();
    }
    back->Release();
    return picture;
}

TEST(ScenePicture, TheSmallSceneMatchesTheOpenGlPictureToAPixel)
{
    // The build folder holds a copy of the OpenGL window test's reference picture.
    const Picture reference = qv::small_scene::ReadPpm("scene_passes.ppm");
    ASSERT_EQ(reference.size(), std::size_t(Size * Size * 3)) << "no reference picture scene_passes.ppm";

    // Drawn into a square target of the picture's size: the window system may widen a small window.
    LogRecorder log;
    irr::IrrlichtDevice* device = CreateEngineDevice(&log);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::ITexture* target = driver->addRenderTargetTexture({Size, Size}, "scene", irr::video::ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    irr::scene::ICameraSceneNode* camera = qv::small_scene::Build(device->getSceneManager());
    camera->setAspectRatio(1.f);
    ASSERT_TRUE(driver->beginScene(true, true, qv::small_scene::Background));
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, qv::small_scene::Background));
    const irr::u32 drawn = qv::small_scene::DrawPasses(device, camera);
    const Picture picture = ReadRenderTarget(DeviceOf(driver));
    driver->setRenderTarget(nullptr, false, false);
    driver->endScene();
    device->drop();

    EXPECT_GE(drawn, 4u); // the camera, two cubes and the billboard
    ASSERT_EQ(picture.size(), reference.size());
    // Direct3D 9 samples pixels half a pixel away from OpenGL's centres, so an edge may move by one
    // pixel: a pixel also matches the reference's pixels around its place. Channels within 8.
    EXPECT_EQ(qv::small_scene::PixelsOff(picture, reference, 8, true), 0u)
        << qv::small_scene::PixelsOff(picture, reference, 8, false) << " pixels off without neighbours";
}

} // namespace
} // namespace qv::d3d9_tests

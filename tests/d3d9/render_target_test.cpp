// The Direct3D 9 driver's render targets: the default target, copies, the requested size and the
// viewport, the scissor rectangle across 2D drawing, and shared depth buffers.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::SColor;

// Drives the engine's driver through changes of render target, then checks the outcome at the
// Direct3D device: pixels read back, depth surface pointers, the scissor rectangle and render
// states. Clears with distinct colours show which surface a call reached. A null texture stands
// for the default target, which is the back buffer unless a test has set another. The fixture
// makes its white image on first use and keeps it for later draws of the same test.
const SColor Red(255, 255, 0, 0);
const SColor Green(255, 0, 255, 0);
const SColor Black(255, 0, 0, 0);

class RenderTarget : public EngineDeviceTest
{
protected:
    RenderTarget() : EngineDeviceTest(true) {}

    irr::video::ITexture* target(irr::u32 width, irr::u32 height, const char* name)
    {
        return driver_->addRenderTargetTexture({width, height}, name, irr::video::ECF_A8R8G8B8);
    }
    // The reference that GetDepthStencilSurface adds is given back at once, so the returned
    // pointer owns nothing. Use it to compare identities, not to call the surface. It is null when
    // no depth buffer is bound.
    IDirect3DSurface9* depthSurface()
    {
        IDirect3DSurface9* depth = nullptr;
        DeviceOf(driver_)->GetDepthStencilSurface(&depth);
        if (depth)
            depth->Release(); // the device keeps it
        return depth;
    }
    // Asks the device and not the driver, so the tests see what is really in force.
    DWORD renderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        DeviceOf(driver_)->GetRenderState(state, &value);
        return value;
    }
    RECT deviceScissor()
    {
        RECT rect = {};
        DeviceOf(driver_)->GetScissorRect(&rect);
        return rect;
    }
    //! A white 16 x 16 image drawn at the top left, clipped to clip.
    void drawWhiteImage(const irr::core::rect<irr::s32>& clip)
    {
        // Made on the first call and reused by later ones. GoogleTest builds a fresh fixture for
        // each test, so the pointer starts as null every time.
        if (!white_)
        {
            white_ = driver_->addTexture({16, 16}, "render-target-white", irr::video::ECF_A8R8G8B8);
            // The 256 texels are written as one run, which relies on rows lying exactly 16 * 4 =
            // 64 bytes apart.
            auto* texels = static_cast<irr::u32*>(white_->lock());
            for (int i = 0; i < 16 * 16; ++i)
                texels[i] = 0xffffffff;
            white_->unlock();
        }
        driver_->draw2DImage(white_, {0, 0}, {0, 0, 16, 16}, &clip);
    }

    irr::video::ITexture* white_ = nullptr;
};

TEST_F(RenderTarget, NoTextureDrawsIntoTheDefaultTargetWhileOneIsSet)
{
    irr::video::ITexture* fallback = target(32, 32, "default-target");
    ASSERT_TRUE(driver_->setRenderTargetDefault(fallback));
    // The null texture is redirected to the 32 x 32 default, so the red clear must land there and
    // leave the back buffer black.
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, true, false, Red));
    EXPECT_EQ(driver_->getCurrentRenderTargetSize(), irr::core::dimension2du(32, 32));
    EXPECT_EQ(RenderTargetPixel(DeviceOf(driver_), 3, 3), Red.color);
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 3, 3), Black.color);

    // With the default removed, the same null texture means the back buffer again, at the full
    // screen size.
    ASSERT_TRUE(driver_->setRenderTargetDefault(nullptr));
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, true, false, Green));
    EXPECT_EQ(driver_->getCurrentRenderTargetSize(), driver_->getScreenSize());
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 3, 3), Green.color);
}

TEST_F(RenderTarget, TheRequestedSizeBoundsTheViewport)
{
    // Neither side is a power of two, so the original size must report the 30 x 20 asked for,
    // whatever size the texture itself has.
    irr::video::ITexture* odd = target(30, 20, "odd-target");
    ASSERT_TRUE(driver_->setRenderTarget(odd, false, false));
    EXPECT_EQ(driver_->getCurrentRenderTargetOriginalSize(), irr::core::dimension2du(30, 20));
    // The oversized rectangle is cut to the target: right 1000 becomes 30 and bottom 1000 becomes
    // 20.
    driver_->setViewPort({0, 0, 1000, 1000});
    EXPECT_EQ(driver_->getViewPort(), irr::core::rect<irr::s32>(0, 0, 30, 20));

    log_.lines.clear();
    // This rectangle starts at 40, beyond both 30 and 20, so nothing is left after clipping. The
    // driver logs the failure and keeps an empty viewport.
    driver_->setViewPort({40, 40, 50, 50});
    EXPECT_TRUE(log_.has("Failed setting the viewport."));
    EXPECT_TRUE(driver_->getViewPort().getArea() == 0);

    ASSERT_TRUE(driver_->setRenderTarget(nullptr, false, false));
    EXPECT_EQ(driver_->getCurrentRenderTargetOriginalSize(), driver_->getScreenSize());
}

TEST_F(RenderTarget, RefusesTexturesThatAreNoRenderTargets)
{
    irr::video::ITexture* plain = driver_->addTexture({16, 16}, "plain", irr::video::ECF_A8R8G8B8);
    EXPECT_FALSE(driver_->setRenderTarget(plain, false, false));
    EXPECT_TRUE(log_.has("Fatal Error: Tried to set a non render target texture as render target."));
}

TEST_F(RenderTarget, CopyWithoutSourceTakesTheBackBufferAndNeedsNoDepthCopyOntoTheSameDepthBuffer)
{
    // Red marks the back buffer, so the pixel read further down can only have come from the copy.
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, true, true, Red));
    // No larger than the screen: the target uses the device's own depth buffer.
    irr::video::ITexture* copy = target(64, 48, "copy-target");
    EXPECT_TRUE(driver_->copyRenderTarget(nullptr, copy, true));
    // Set without clearing, as a clear would wipe the copied pixels before they are read.
    ASSERT_TRUE(driver_->setRenderTarget(copy, false, false));
    EXPECT_EQ(RenderTargetPixel(DeviceOf(driver_), 10, 10), Red.color);
    // Null on both sides would copy the back buffer onto itself, which is refused.
    EXPECT_FALSE(driver_->copyRenderTarget(nullptr, nullptr, false));
    // A texture that is no render target has no colour surface to copy from or into.
    irr::video::ITexture* plain = driver_->addTexture({16, 16}, "copy-plain", irr::video::ECF_A8R8G8B8);
    EXPECT_FALSE(driver_->copyRenderTarget(plain, copy, false));
    EXPECT_FALSE(driver_->copyRenderTarget(nullptr, plain, false));
}

TEST_F(RenderTarget, TargetsOfOneSizeShareADepthBufferAndTheScreenSizedOneIsTheDevices)
{
    IDirect3DSurface9* screenDepth = depthSurface();
    ASSERT_TRUE(driver_->setRenderTarget(target(32, 32, "small"), false, false));
    EXPECT_EQ(depthSurface(), screenDepth);

    // A 128 x 128 target gets a depth buffer apart from the device's own, and the second target of
    // that size must bind the same surface again.
    ASSERT_TRUE(driver_->setRenderTarget(target(128, 128, "large-a"), false, false));
    IDirect3DSurface9* largeDepth = depthSurface();
    EXPECT_NE(largeDepth, screenDepth);
    ASSERT_TRUE(driver_->setRenderTarget(target(128, 128, "large-b"), false, false));
    EXPECT_EQ(depthSurface(), largeDepth);
    ASSERT_TRUE(driver_->setRenderTarget(nullptr, false, false));
    EXPECT_EQ(depthSurface(), screenDepth);
}

TEST_F(RenderTarget, TheScissorRectangleStaysInForceAcrossClipped2DImages)
{
    driver_->enableScissorTest(true);
    // Left -10 is raised to 0 and right 1000 is lowered to the screen width, while 2 and 40
    // already fit and stay.
    driver_->setScissorRect({-10, 2, 1000, 40});
    EXPECT_EQ(renderState(D3DRS_SCISSORTESTENABLE), DWORD(TRUE));
    const RECT stored = deviceScissor();
    EXPECT_EQ(stored.left, 0);
    EXPECT_EQ(stored.top, 2);
    EXPECT_EQ(stored.right, irr::s32(driver_->getScreenSize().Width));
    EXPECT_EQ(stored.bottom, 40);

    drawWhiteImage({4, 0, 8, 8}); // the scissor's top cuts the clip to rows 2 to 7
    // Pixel (5, 5) lies inside both rectangles. Pixel (5, 1) is inside the clip but above the
    // scissor's top of 2, and (10, 5) is inside the scissor but right of the clip's edge at 8.
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 5, 5), 0xffffffffu);
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 5, 1), Black.color);
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 10, 5), Black.color);
    EXPECT_EQ(deviceScissor().top, stored.top);
    EXPECT_EQ(renderState(D3DRS_SCISSORTESTENABLE), DWORD(TRUE));

    // With the scissor test off, a clipped image must not leave it switched on behind the caller's
    // back.
    driver_->enableScissorTest(false);
    drawWhiteImage({4, 4, 8, 8});
    EXPECT_EQ(renderState(D3DRS_SCISSORTESTENABLE), DWORD(FALSE));
}

TEST_F(RenderTarget, AClipRectangleReachesTheTargetsEdgeButNoClipInsideItDrawsNothing)
{
    // The clip starts at 100 and the image ends at 16, so they never meet. The call also creates
    // white_, which the stretched draw below needs.
    drawWhiteImage({100, 100, 120, 120});
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 5, 5), Black.color);

    // Stretched over the whole screen, clipped to it: the last row and column are drawn too.
    const irr::s32 width = driver_->getScreenSize().Width, height = driver_->getScreenSize().Height;
    const irr::core::rect<irr::s32> screen(0, 0, width, height);
    driver_->draw2DImage(white_, screen, {0, 0, 16, 16}, &screen, nullptr, false);
    // Right and bottom edges are exclusive, so the last pixel sits at width - 1, height - 1.
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), width - 1, height - 1), 0xffffffffu);
}

} // namespace
} // namespace qv::d3d9_tests

// A 64 x 64 window with the engine's OpenGL driver for tests that look at pixels. Frames are read
// from the back buffer before the swap: under Xvfb the front buffer reads back black.
#pragma once

#include <irrlicht.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

struct OpenGlWindowTest : testing::Test
{
    static constexpr irr::u32 Size = 64;
    using Rgb = std::array<int, 3>;

    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;

    void SetUp() override
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_OPENGL;
        params.WindowSize = irr::core::dimension2du(Size, Size);
        params.Bits = 24;
        device = irr::createDeviceEx(params);
        ASSERT_NE(device, nullptr) << "no device; is DISPLAY set to an X server with GLX?";
        driver = device->getVideoDriver();
    }
    void TearDown() override
    {
        if (!device)
            return;
        device->closeDevice();
        device->run();
        device->drop();
    }

    // The colour of pixel (x, y) of the back buffer, y counted from the top.
    static Rgb BackBufferPixel(irr::u32 x, irr::u32 y)
    {
        std::uint8_t p[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    static Rgb CentrePixel() { return BackBufferPixel(Size / 2, Size / 2); }
};

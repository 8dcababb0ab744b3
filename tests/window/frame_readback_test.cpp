// A real window under the X server: each driver clears to a known colour, draws a rectangle and
// the frame is read back. The OpenGL frame is read from the back buffer before the swap, because
// under Xvfb the front buffer reads back black.

#include <irrlicht.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace irr;

namespace
{

constexpr u32 Width = 160;
constexpr u32 Height = 120;
const video::SColor ClearColour(255, 32, 64, 128);
const video::SColor RectColour(255, 240, 200, 16);
const core::recti Rect(40, 30, 120, 90);

struct Rgb
{
    int r, g, b;
};

// The software drivers keep 16-bit colour (5 bits a channel), so channels match within 8.
bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb RgbOf(video::SColor c) { return {int(c.getRed()), int(c.getGreen()), int(c.getBlue())}; }

// Colour of pixel (x, y), y counted from the top, in a frame read back by the driver.
using Readback = std::function<Rgb(u32 x, u32 y)>;

Readback ReadOpenGlBackBuffer()
{
    std::vector<std::uint8_t> pixels(Width * Height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return [pixels](u32 x, u32 y) {
        const std::uint8_t* p = &pixels[((Height - 1 - y) * Width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
}

Readback ReadScreenShot(video::IVideoDriver* driver)
{
    video::IImage* image = driver->createScreenShot();
    if (!image)
        return nullptr;
    std::vector<video::SColor> pixels;
    for (u32 y = 0; y < Height; ++y)
        for (u32 x = 0; x < Width; ++x)
            pixels.push_back(image->getPixel(x, y));
    image->drop();
    return [pixels](u32 x, u32 y) { return RgbOf(pixels[y * Width + x]); };
}

class FrameReadback : public ::testing::TestWithParam<video::E_DRIVER_TYPE>
{
};

TEST_P(FrameReadback, ClearColourAndRectangleReachThePixels)
{
    SIrrlichtCreationParameters params;
    params.DriverType = GetParam();
    params.WindowSize = core::dimension2du(Width, Height);
    params.Bits = 24;
    IrrlichtDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr) << "no device; is DISPLAY set to an X server with GLX?";
    ASSERT_TRUE(device->run());
    video::IVideoDriver* driver = device->getVideoDriver();

    driver->beginScene(true, true, ClearColour);
    driver->draw2DRectangle(RectColour, Rect);
    Readback pixel;
    if (GetParam() == video::EDT_OPENGL)
        pixel = ReadOpenGlBackBuffer();
    driver->endScene();
    if (!pixel)
        pixel = ReadScreenShot(driver);
    ASSERT_TRUE(pixel);

    struct Probe
    {
        u32 x, y;
        video::SColor expected;
    };
    const Probe probes[] = {
        {2, 2, ClearColour},                                     // corner
        {Width - 3, Height - 3, ClearColour},                    // opposite corner
        {u32(Rect.getCenter().X), u32(Rect.getCenter().Y), RectColour}, // inside the rectangle
        {u32(Rect.UpperLeftCorner.X) + 1, u32(Rect.UpperLeftCorner.Y) + 1, RectColour},
        {u32(Rect.LowerRightCorner.X) + 2, u32(Rect.LowerRightCorner.Y) + 2, ClearColour},
    };
    for (const Probe& probe : probes)
        EXPECT_PRED2(Near, pixel(probe.x, probe.y), RgbOf(probe.expected)) << "at " << probe.x << "," << probe.y;

    device->closeDevice();
    device->run();
    device->drop();
}

INSTANTIATE_TEST_SUITE_P(Drivers, FrameReadback,
                         ::testing::Values(video::EDT_OPENGL, video::EDT_BURNINGSVIDEO, video::EDT_SOFTWARE),
                         [](const auto& info) {
                             switch (info.param)
                             {
                             case video::EDT_OPENGL: return "OpenGL";
                             case video::EDT_BURNINGSVIDEO: return "Burnings";
                             default: return "Software";
                             }
                         });

} // namespace

// Pictures of a real OpenGL window read back before the swap and compared with a stored reference within a
// tolerance. QV_UPDATE_REFERENCES=1 rewrites the reference from the current frame.
#pragma once

#include <irrlicht.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// An OpenGL window of the size working in the data folder, or null (the test then fails); with alpha, the
// frame buffer keeps an alpha channel.
inline irr::IrrlichtDevice* OpenPictureWindow(irr::u32 width, irr::u32 height, bool withAlpha = false)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(width, height);
    params.Bits = 24;
    params.WithAlphaChannel = withAlpha;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    EXPECT_NE(device, nullptr) << "no device; is DISPLAY set to an X server with GLX?";
    if (device)
    {
        EXPECT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
    }
    return device;
}

// Closes the window and releases the device.
inline void ClosePictureWindow(irr::IrrlichtDevice* device)
{
    device->closeDevice();
    device->run();
    device->drop();
}

struct Frame
{
    irr::u32 width = 0;
    irr::u32 height = 0;
    std::vector<irr::video::SColor> pixels;
    irr::video::SColor at(irr::u32 x, irr::u32 y) const { return pixels[y * width + x]; }
};

// The back buffer, rows from the top; under Xvfb the front buffer reads back black.
inline Frame ReadBackBuffer(irr::u32 width, irr::u32 height)
{
    std::vector<std::uint8_t> rgba(width * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    Frame frame{width, height, {}};
    for (irr::u32 y = 0; y < height; ++y)
        for (irr::u32 x = 0; x < width; ++x)
        {
            const std::uint8_t* p = &rgba[((height - 1 - y) * width + x) * 4];
            frame.pixels.emplace_back(255, p[0], p[1], p[2]);
        }
    return frame;
}

inline bool WriteFrame(irr::video::IVideoDriver* driver, const Frame& frame, const char* path)
{
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(frame.width, frame.height));
    for (irr::u32 y = 0; y < frame.height; ++y)
        for (irr::u32 x = 0; x < frame.width; ++x)
            image->setPixel(x, y, frame.at(x, y));
    const bool written = driver->writeImageToFile(image, path);
    image->drop();
    return written;
}

inline int ChannelDistance(irr::video::SColor a, irr::video::SColor b)
{
    return std::max({std::abs(int(a.getRed()) - int(b.getRed())),
                     std::abs(int(a.getGreen()) - int(b.getGreen())),
                     std::abs(int(a.getBlue()) - int(b.getBlue()))});
}

// Compares the frame with the reference of that name in the references folder; on a mismatch the frame is
// written beside the test program as "<name>.actual.png".
inline void ExpectMatchesReference(irr::video::IVideoDriver* driver, const Frame& frame,
                                   const std::string& name)
{
    const std::string referencePath = (std::string(QV_WINDOW_REFERENCE_DIR) + "/") + name + ".png";
    if (const char* update = std::getenv("QV_UPDATE_REFERENCES"); update && std::string(update) == "1")
    {
        EXPECT_TRUE(WriteFrame(driver, frame, referencePath.c_str()));
    }

    irr::video::IImage* reference = driver->createImageFromFile(referencePath.c_str());
    ASSERT_NE(reference, nullptr) << referencePath << " is missing; run with QV_UPDATE_REFERENCES=1";
    ASSERT_EQ(reference->getDimension(), irr::core::dimension2du(frame.width, frame.height));
    // Rasterisers may round a gradient step or an edge differently: a few pixels may differ, and those
    // only slightly.
    irr::u32 differing = 0;
    int worst = 0;
    for (irr::u32 y = 0; y < frame.height; ++y)
        for (irr::u32 x = 0; x < frame.width; ++x)
        {
            const int distance = ChannelDistance(frame.at(x, y), reference->getPixel(x, y));
            worst = std::max(worst, distance);
            if (distance > 12)
                ++differing;
        }
    reference->drop();
    if (differing > frame.width * frame.height / 200)
    {
        const std::string actual = (std::string(QV_TEST_OUTPUT_DIR) + "/") + name + ".actual.png";
        WriteFrame(driver, frame, actual.c_str());
        ADD_FAILURE() << differing << " pixels differ from " << referencePath << " (worst channel distance "
                      << worst << "); the frame drawn is in " << actual;
    }
}

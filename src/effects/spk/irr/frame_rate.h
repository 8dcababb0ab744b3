// The frame-rate figure the engine binding hands to the kit when it asks the video driver (in place of the
// figure 999 and for drawing): the driver's frames per second, or a figure fixed for tests and pictures.
#pragma once

#include <cstdint>

namespace irr::video
{
class IVideoDriver;
}

namespace SPK::IRR
{

int32_t DriverFrameRate(const irr::video::IVideoDriver& driver);

// Fixes the figure (a value of 0 or less lets the driver answer again).
void SetFixedFrameRate(int32_t framesPerSecond);

} // namespace SPK::IRR

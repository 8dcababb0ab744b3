/*
 * Answers with a process-wide override while that is positive, otherwise with what the given
 * driver measures itself.
 */
#include "effects/spk/irr/frame_rate.h"

#include <IVideoDriver.h>

namespace SPK::IRR
{
namespace
{
int32_t fixedFrameRate = 0;
}

int32_t DriverFrameRate(const irr::video::IVideoDriver& driver)
{
    return fixedFrameRate > 0 ? fixedFrameRate : driver.getFPS();
}

void SetFixedFrameRate(int32_t framesPerSecond)
{
    fixedFrameRate = framesPerSecond;
}

} // namespace SPK::IRR

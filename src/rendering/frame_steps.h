// What the frame and the standard passes share: profiled steps, the lag killer's entries they read, and
// the driver calls they make alike.
#pragma once

#include "core/profiler.h"

#include <IVideoDriver.h>
#include <dimension2d.h>

#include <cstdint>

namespace rendering
{

// The lag killer's entries the frame reads.
inline constexpr int32_t kGpuCritical = 3;
inline constexpr int32_t kBackgroundPlanes = 8;
inline constexpr int32_t kSlowGui = 9;
inline constexpr int32_t kStarBackground = 10;
inline constexpr int32_t kRenderResolution = 18;
inline constexpr int32_t kRenderFull = 19;
inline constexpr int32_t kRenderBackground = 20;

// A profiled step: its label is opened at once and closed (after a flush of the driver when asked, so that
// the step's time includes its drawing) by Close or at the end of the scope. Nothing while the profiler is
// off.
class ProfiledStep
{
public:
    ProfiledStep(irr::video::IVideoDriver* driver, const char* label, bool flush = false)
        : driver_(driver), label_(label), flush_(flush), open_(profiler::IsEnabled())
    {
        if (open_)
            profiler::Mark(label_, true);
    }
    ~ProfiledStep() { Close(); }
    ProfiledStep(const ProfiledStep&) = delete;
    ProfiledStep& operator=(const ProfiledStep&) = delete;

    void Close()
    {
        if (!open_)
            return;
        open_ = false;
        if (flush_ && driver_ != nullptr)
            driver_->flushCommands();
        profiler::Mark(label_, false);
    }

private:
    irr::video::IVideoDriver* driver_;
    const char* label_;
    bool flush_;
    bool open_;
};

// The device settings' graphics level (0 LOW to 3 VERY_HIGH); -1 without a device manager.
int32_t FrameGraphicsLevel();
// The interface image's blending (special parameter 1); a driver without it ends the program.
void SetSpecialTransparency(irr::video::IVideoDriver& driver, bool on);
// Removes the texture from the driver and forgets it.
void RemoveTarget(irr::video::IVideoDriver& driver, irr::video::ITexture*& texture);
// Draws the texture's top-left part of size from stretched over (0, 0)-(to).
void StretchImage(irr::video::IVideoDriver& driver, irr::video::ITexture* texture,
                  irr::core::dimension2du from, irr::core::dimension2du to, bool alpha);

} // namespace rendering

/*
 * Asks the desktop for attention and remembers a request that succeeded, so that the frame's step
 * takes back only what this client set.
 */
#include "app/window_attention.h"

#include "app/manager_table.h"
#include "platform/window_attention.h"

#include <IVideoDriver.h>
#include <SExposedVideoData.h>

namespace
{
// Whether this client set the request and has not taken it back.
bool attentionRequested = false;

bool SetWindowAttention(irr::video::IVideoDriver* driver, bool wanted)
{
    // The exposed data is a union whose X11 members apply to the OpenGL driver here, so the type
    // is tested before they are read.
    if (driver == nullptr || driver->getDriverType() != irr::video::EDT_OPENGL)
        return false;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    return platform::SetWindowAttention(data.OpenGLLinux.X11Display, data.OpenGLLinux.X11Window, wanted);
}
} // namespace

void FlashWindow(irr::video::IVideoDriver* driver)
{
    if (SetWindowAttention(driver, true))
        attentionRequested = true;
}

void FlashGameWindow()
{
    FlashWindow(GetVideoDriver());
}

void EndWindowAttentionWhenActive(irr::video::IVideoDriver* driver, bool windowActive)
{
    if (!attentionRequested || !windowActive)
        return;
    SetWindowAttention(driver, false);
    attentionRequested = false;
}

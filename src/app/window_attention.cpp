#include "app/window_attention.h"

#include "app/manager_table.h"
#include "platform/window_attention.h"

#include <IVideoDriver.h>
#include <SExposedVideoData.h>

namespace
{
// Whether this client set the request and has not taken it back.
bool attentionRequested = false;

bool SetGameWindowAttention(bool wanted)
{
    irr::video::IVideoDriver* driver = GetVideoDriver();
    if (driver == nullptr || driver->getDriverType() != irr::video::EDT_OPENGL)
        return false;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    return platform::SetWindowAttention(data.OpenGLLinux.X11Display, data.OpenGLLinux.X11Window, wanted);
}
} // namespace

void FlashGameWindow()
{
    if (SetGameWindowAttention(true))
        attentionRequested = true;
}

void EndWindowAttentionWhenActive(bool windowActive)
{
    if (!attentionRequested || !windowActive)
        return;
    SetGameWindowAttention(false);
    attentionRequested = false;
}

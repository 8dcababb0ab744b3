/*
 * Adds the effect constants of two full-screen passes to what their base class sends; both pass
 * through the same ShaderConstant for the factor, which works because an id depends on name and
 * driver and not on the callback.
 */
#include "rendering/materials/screen_effect_callbacks.h"

#include "rendering/materials/material_common.h"

namespace materials
{

float ScreenWarpFactor = 0.0f;

namespace
{
ShaderConstant miscFactor("MiscFactor");
ShaderConstant miscColour("MiscColor");
} // namespace

void ScreenWarpCB::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData)
{
    ScreenQuadCB::OnSetConstants(services, userData);
    // The global is read at each call, so a new strength applies from the next time constants are
    // set.
    SetPixel(services, miscFactor, &ScreenWarpFactor, 1);
}

void ScreenInterferenceCB::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData)
{
    static const float factor = 1.0f;
    static const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ScreenQuadCB::OnSetConstants(services, userData);
    SetPixel(services, miscFactor, &factor, 1);
    SetPixel(services, miscColour, colour, 4);
}

} // namespace materials

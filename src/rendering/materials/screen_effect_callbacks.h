// The shader constants of the post processor's two screen effects: the screen warp (its factor) and the
// screen interference (a factor and a colour), each on top of the full-screen pass's own constants.
#pragma once

#include "rendering/materials/screen_quad_cb.h"

namespace materials
{

// The hyperspace effect's warp strength, sent as "MiscFactor".
extern float ScreenWarpFactor;

class ScreenWarpCB : public ScreenQuadCB
{
public:
    ScreenWarpCB() : ScreenQuadCB(0) {}
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
};

// Sends "MiscFactor" 1.0 and "MiscColor" (1, 1, 1, 1).
class ScreenInterferenceCB : public ScreenQuadCB
{
public:
    ScreenInterferenceCB() : ScreenQuadCB(0) {}
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
};

} // namespace materials

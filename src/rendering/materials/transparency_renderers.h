// The five transparency renderers of the custom ids 1000 to 1004 for the OpenGL driver: vertex colour
// and one to four texture layers blended over the target, with the colour arithmetic of the Direct3D 9
// texture stages (each sum clamped to 0..1 after every step, colour and alpha alike).
#pragma once

#include "rendering/materials/fragment_program.h"

#include <IMaterialRenderer.h>

#include <string>

namespace irr::video
{
class IVideoDriver;
}

namespace matgl
{

// Transparent renderers that keep no state between calls; the program and the blend states are set only
// when the material type changes or a full reset is asked for.
class MaterialRendererGL : public irr::video::IMaterialRenderer
{
public:
    void OnSetMaterial(const irr::video::SMaterial& material, const irr::video::SMaterial& lastMaterial,
                       bool resetAllRenderstates, irr::video::IMaterialRendererServices* services) override;
    bool OnRender(irr::video::IMaterialRendererServices*, irr::video::E_VERTEX_TYPE) override { return true; }
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return transparent_; }
    irr::s32 getRenderCapability() const override { return 0; }

protected:
    MaterialRendererGL(irr::video::IVideoDriver* driver, std::string fragmentSource);
    // The blend (and depth) states of the renderer, after its program is current.
    virtual void SetStates();
    virtual void UnsetStates();

    irr::video::IVideoDriver* driver_;
    bool transparent_ = true;
    materials::FragmentProgram program_;
};

// Layer 0 × vertex colour.
class TransparentDiffuseAlpha final : public MaterialRendererGL
{
public:
    explicit TransparentDiffuseAlpha(irr::video::IVideoDriver* driver);
};

// (Layer 0 + layer 1) × vertex colour.
class Transparent2xDiffuseAlpha final : public MaterialRendererGL
{
public:
    explicit Transparent2xDiffuseAlpha(irr::video::IVideoDriver* driver);
};

// (Layer 0 + layer 1 + layer 2) × vertex colour.
class Transparent3xDiffuseAlpha final : public MaterialRendererGL
{
public:
    explicit Transparent3xDiffuseAlpha(irr::video::IVideoDriver* driver);
};

// (Vertex colour × layer 0 + layer 1 + layer 2 + layer 3) × vertex colour: the vertex colour counts twice.
class Transparent4xDiffuseAlpha final : public MaterialRendererGL
{
public:
    explicit Transparent4xDiffuseAlpha(irr::video::IVideoDriver* driver);
};

// Front-to-back layers: the target's alpha is the light that still passes. The source colour
// T0.rgb × T0.a × D.a × D.rgb is added weighted by the target alpha, which becomes target alpha ×
// (1 − T0.a) × (1 − D.a); a fragment with nothing left to cover (source alpha 1) is discarded, every other
// one writes depth with a strict less-than test.
class TransparentFBDiffuseAlpha final : public MaterialRendererGL
{
public:
    explicit TransparentFBDiffuseAlpha(irr::video::IVideoDriver* driver);

    void OnSetMaterial(const irr::video::SMaterial& material, const irr::video::SMaterial& lastMaterial,
                       bool resetAllRenderstates, irr::video::IMaterialRendererServices* services) override;

private:
    void SetStates() override;
    void UnsetStates() override;

    // The depth test the driver believes in force: put back when the material goes.
    irr::u8 materialDepthTest_ = 0;
};

} // namespace matgl

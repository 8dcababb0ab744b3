// The transparent solid renderers of the custom ids 1005 to 1009: they blend like the engine's
// one-texture-blend material (whose renderer they wrap) but say they are solid, so that nodes whose pass
// is chosen for them are drawn with the solid geometry. Further texture layers add caustics and specular
// light; the stasis variant draws a flat tint plus caustics.
#pragma once

#include "rendering/materials/fragment_program.h"

#include <IMaterialRenderer.h>

#include <memory>

namespace irr::video
{
class IVideoDriver;
}

namespace materials
{

class TransparentSolidMaterial : public irr::video::IMaterialRenderer
{
public:
    TransparentSolidMaterial(bool specular, bool caustics, irr::video::IVideoDriver* driver);
    ~TransparentSolidMaterial() override;

    void OnSetMaterial(const irr::video::SMaterial& material, const irr::video::SMaterial& lastMaterial,
                       bool resetAllRenderstates, irr::video::IMaterialRendererServices* services) override;
    bool OnRender(irr::video::IMaterialRendererServices* service, irr::video::E_VERTEX_TYPE vtxtype) override;
    void OnUnsetMaterial() override;
    bool isTransparent() const override { return false; }
    irr::s32 getRenderCapability() const override;

protected:
    // With a program: the further layers are sampled by it, after the base renderer's own set-up.
    TransparentSolidMaterial(irr::video::IVideoDriver* driver, const char* fragmentSource,
                             std::vector<std::string> uniforms);
    // The uniforms the program reads from the material, set on every material change.
    virtual void SetUniforms(const irr::video::SMaterial& material);

    std::unique_ptr<FragmentProgram> program_;

private:
    bool specular_ = false;
    bool caustics_ = false;
    irr::video::IVideoDriver* driver_;
    irr::video::IMaterialRenderer* base_;
    // The light model the driver set for the material: put back when the material goes.
    bool materialSeparateSpecular_ = false;
    bool separateSpecularSet_ = false;
    // Whether the program draws the current material (not so under a shader material that has this renderer
    // as its base).
    bool programDraws_ = false;
};

// Emissive colour plus texture layer 1 (the caustics) in colour, the vertex alpha in alpha; layer 0 is not
// sampled.
class TransparentSolidCausticsStasisMaterial final : public TransparentSolidMaterial
{
public:
    explicit TransparentSolidCausticsStasisMaterial(irr::video::IVideoDriver* driver);

private:
    void SetUniforms(const irr::video::SMaterial& material) override;
};

} // namespace materials

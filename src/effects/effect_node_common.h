// What the effect scene nodes share: the packed blend values of the one-texture-blend material, colour
// arithmetic with halves rounded up, the normalisation that leaves near-zero vectors alone, the bright-pass
// material, the textures loaded once for the process and the node that stays upright under its parent.
#pragma once

#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <SColor.h>
#include <SMaterial.h>
#include <irrMath.h>
#include <vector3d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace effects
{

// Alpha source, modulation, source and destination factors, as the blend material's first parameter.
inline constexpr uint32_t kBlendAlpha = 0x3167;
inline constexpr uint32_t kBlendAdditiveTextureAlpha = 0x3111;
inline constexpr uint32_t kBlendAdditiveVertexAlpha = 0x1111;
inline constexpr uint32_t kBlendAlphaOne = 0x2161;
// Source alpha and one: additive, alpha from the vertex colour and the texture.
inline constexpr uint32_t kBlendAlphaOneVertexTextureAlpha = 0x3161;
inline constexpr uint32_t kBrightPassBlend = 0x111;

inline float PackedBlend(uint32_t value)
{
    return irr::core::FR(value);
}

// Every channel, alpha included, times f (clamped to 0..1), to the nearest integer with halves up.
inline irr::video::SColor ScaleColour(irr::video::SColor colour, float f)
{
    f = std::clamp(f, 0.0f, 1.0f);
    const auto scale = [f](irr::u32 channel) { return static_cast<irr::u32>(std::floor(channel * f + 0.5f)); };
    return irr::video::SColor(scale(colour.getAlpha()), scale(colour.getRed()), scale(colour.getGreen()),
                              scale(colour.getBlue()));
}

// Per channel a x g + b x (1 - g), to the nearest integer with halves up, within 0 to 255.
inline irr::video::SColor BlendColours(irr::video::SColor a, irr::video::SColor b, float g)
{
    // Particle nodes blend every particle's colour each update: truncating a positive value rounds it
    // down as floor does, without a library call.
    const auto mix = [g](irr::u32 x, irr::u32 y) -> irr::u32 {
        const float v = static_cast<float>(x) * g + static_cast<float>(y) * (1.0f - g) + 0.5f;
        if (!(v > 0.0f))
            return 0;
        return v >= 255.0f ? 255u : static_cast<irr::u32>(v);
    };
    return irr::video::SColor(mix(a.getAlpha(), b.getAlpha()), mix(a.getRed(), b.getRed()),
                              mix(a.getGreen(), b.getGreen()), mix(a.getBlue(), b.getBlue()));
}

// The mean of red, green and blue in integer arithmetic.
inline irr::u32 Brightness(irr::video::SColor colour)
{
    return (colour.getRed() + colour.getGreen() + colour.getBlue()) / 3;
}

// Normalised, unless its squared length lies within 1e-8 of 0 (then unchanged).
inline irr::core::vector3df NormalisedOrKept(irr::core::vector3df v)
{
    const float squared = v.getLengthSQ();
    if (std::fabs(squared) <= 1e-8f)
        return v;
    return v / std::sqrt(squared);
}

// A copy of the drawing material lit, solid and opaque white, for the post processor's bright pass.
inline irr::video::SMaterial BrightPassMaterial(const irr::video::SMaterial& drawing)
{
    irr::video::SMaterial bright = drawing;
    bright.Lighting = true;
    bright.MaterialType = irr::video::EMT_SOLID;
    bright.AmbientColor = bright.DiffuseColor = bright.EmissiveColor = bright.SpecularColor =
        irr::video::SColor(0xFFFFFFFF);
    bright.MaterialTypeParam = PackedBlend(kBrightPassBlend);
    return bright;
}

// The drawing material of the ray nodes: lighting, depth writes and back-face culling off.
inline irr::video::SMaterial RayMaterial()
{
    irr::video::SMaterial material;
    material.Wireframe = false;
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    return material;
}

// The absolute transformation of a node that follows its parent's position but never its turn or scale:
// the parent's transformation with its rotation part replaced by identity, times the relative one.
inline irr::core::matrix4 UprightFollowTransform(const irr::scene::ISceneNode* parent,
                                                 const irr::core::matrix4& relative)
{
    if (parent == nullptr)
        return relative;
    irr::core::matrix4 placed = parent->getAbsoluteTransformation();
    placed.setRotationRadians(irr::core::vector3df(0, 0, 0));
    return placed * relative;
}

// Loads a process-wide texture once: the first call with a driver tries, later calls keep its answer
// (null after a failed load). The texture is grabbed for the life of the process.
inline irr::video::ITexture* LoadOnce(irr::video::IVideoDriver* driver, const char* path, bool& tried,
                                      irr::video::ITexture*& texture)
{
    if (!tried && driver != nullptr)
    {
        tried = true;
        texture = driver->getTexture(path);
        if (texture != nullptr)
            texture->grab();
    }
    return texture;
}

// The warp bump map of the jump-out sprites and the warp trail's bubble: loaded on the first call with a
// driver (once, whichever thread asks) and kept for the process.
inline irr::video::ITexture* WarpBumpTexture(irr::video::IVideoDriver* driver)
{
    static std::once_flag once;
    static irr::video::ITexture* bump = nullptr;
    if (driver != nullptr)
        std::call_once(once, [driver] {
            bump = driver->getTexture("Textures/Misc/warpBump.png");
            if (bump != nullptr)
                bump->grab();
        });
    return bump;
}

// A node that follows its parent's position but never turns or scales with it: its own rotation is kept at
// zero and the parent's transformation enters without its rotation and scale.
class UprightEffectNode : public irr::scene::ISceneNode
{
public:
    using irr::scene::ISceneNode::ISceneNode;

    void updateAbsolutePosition() override
    {
        setRotation(irr::core::vector3df(0, 0, 0));
        AbsoluteTransformation = UprightFollowTransform(Parent, getRelativeTransformation());
    }
};

} // namespace effects

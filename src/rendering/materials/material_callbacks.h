// The shader-constant callbacks of the lit object materials that the post processor compiles: ships (with
// and without tints), the tinted glow, planets, planet rims and the refraction bubble.
#pragma once

#include "rendering/materials/material_common.h"

#include <IShaderConstantSetCallBack.h>
#include <SColor.h>

#include <array>
#include <cstdint>

namespace rendering
{
class PostProcessorScene;
}

namespace materials
{

// The material's three tint colours (black where the engine's material has none).
std::array<irr::video::SColor, 3> MaterialTints(const irr::video::SMaterial& material);

class ShipMaterialCB : public irr::video::IShaderConstantSetCallBack
{
public:
    static constexpr float kSpecularFactor = 1.5f;

    // shaderLevel: 3 for the shader-model-3 variant of the material (eight lights, normal map), 2 for the
    // shader-model-2 variant (two lights).
    ShipMaterialCB(rendering::PostProcessorScene* postProcessor, int32_t shaderLevel);
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    int32_t LightLimit() const { return shaderLevel_ >= 3 ? 8 : 2; }

protected:
    ShipMaterialCB(rendering::PostProcessorScene* postProcessor, int32_t shaderLevel, const char* name);

private:
    rendering::PostProcessorScene* postProcessor_;
    float diffuseTint_[4] = {};
    float specularExponent_ = 0.0f;
    float sphereMapping_ = 0.0f;
    bool normalMap_ = false;
    float textureOffset_[2] = {};
    int32_t shaderLevel_;
    MissingConstants missing_;
};

// A tinted ship: everything of the shader-model-3 ship, then the three tint layers.
class ShipTintMaterialCB : public ShipMaterialCB
{
public:
    explicit ShipTintMaterialCB(rendering::PostProcessorScene* postProcessor);
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    std::array<irr::video::SColor, 3> tints_{};
};

// The glow of a tinted ship: the three tint layers only.
class ShipTintGlowMaterialCB : public irr::video::IShaderConstantSetCallBack
{
public:
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    std::array<irr::video::SColor, 3> tints_{};
};

class PlanetMaterialCB : public irr::video::IShaderConstantSetCallBack
{
public:
    static constexpr int kLightLimit = 8;
    static constexpr float kSpecularFactor = 4.0f;

    PlanetMaterialCB(rendering::PostProcessorScene* postProcessor, bool specular);
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    rendering::PostProcessorScene* postProcessor_;
    float visibility_ = 0.0f;
    float rimColour_[4] = {};
    bool specular_;
    bool normalMap_ = false;
    MissingConstants missing_;
};

class PlanetRimOnlyMaterialCB : public irr::video::IShaderConstantSetCallBack
{
public:
    explicit PlanetRimOnlyMaterialCB(rendering::PostProcessorScene* postProcessor);
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    rendering::PostProcessorScene* postProcessor_;
    float visibility_ = 0.0f;
    float rimColour_[3] = {};
    MissingConstants missing_;
};

class RefBubbleShaderCB : public irr::video::IShaderConstantSetCallBack
{
public:
    RefBubbleShaderCB();
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    float bubbleAlpha_ = 0.0f;
    MissingConstants missing_;
};

} // namespace materials

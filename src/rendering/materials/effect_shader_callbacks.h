// The shader-constant callbacks of the effect materials (optical flare, envelopment, lasers, muzzles and
// warp trails) and of the post processor's zoom pass.
#pragma once

#include "rendering/materials/material_common.h"
#include "rendering/materials/screen_quad_cb.h"
#include "rendering/materials/shader_loader.h"

#include <IShaderConstantSetCallBack.h>

#include <cstdint>
#include <functional>
#include <span>

namespace materials
{

// 1010: the exposure of the flare, the material's MaterialTypeParam2.
class OpticalFlareShaderCallback : public irr::video::IShaderConstantSetCallBack
{
public:
    OpticalFlareShaderCallback();
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    float exposure_ = 0.0f;
    MissingConstants missing_;
};

// 1011: the material's colours and shininess, lit by up to two of the frame's lights.
class EnvelopmentShaderCallback : public irr::video::IShaderConstantSetCallBack
{
public:
    static constexpr int kLightLimit = 2;
    static constexpr float kSpecularFactor = 1.5f;

    EnvelopmentShaderCallback() = default;
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    float ambient_[4] = {};
    float diffuse_[4] = {};
    float emissive_[4] = {};
    float specularExponent_ = 0.0f;
};

// 1012 to 1021: core colour (diffuse), glow colour (ambient) and one parameter (MaterialTypeParam2); which
// of them go depends on the id served.
class LaserShaderCallback : public irr::video::IShaderConstantSetCallBack
{
public:
    explicit LaserShaderCallback(int32_t customId);
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    int32_t CustomId() const { return customId_; }

private:
    int32_t customId_;
    float core_[4] = {};
    float glow_[4] = {};
    float parameter_ = 0.0f;
    MissingConstants missing_;
};

// The screen pass that fades with the camera's zoom: the screen-quad constants, then "ZoomLevel".
class ZoomShaderCallback : public ScreenQuadCB
{
public:
    // zoomDistance gives the game camera's current zoom distance.
    ZoomShaderCallback(uint32_t flags, std::function<float()> zoomDistance);
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    // 1.3 at the closest zoom of 200, falling by 1.3 / 3200 per unit to 0.08125 at 3200 and beyond.
    static float ZoomLevel(float zoomDistance);

private:
    std::function<float()> zoomDistance_;
};

// The shader materials of the custom ids 1010 to 1021 in registration order, with the files and entry
// points they compile from, and a new callback (one reference) for each id.
struct ShaderMaterialEntry
{
    int32_t id;
    ShaderProgramSpec program;
};
std::span<const ShaderMaterialEntry> ShaderMaterialTable();
irr::video::IShaderConstantSetCallBack* NewShaderMaterialCallback(int32_t id);

// The game clock in seconds, as "GlobalTime" takes it.
float GlobalTimeSeconds();

} // namespace materials

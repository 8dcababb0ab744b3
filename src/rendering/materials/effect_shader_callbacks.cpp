/*
 * Supplies the shader constants for the twelve effect materials and for a screen pass that depends
 * on the zoom, and lists the shader sources those materials are built from. The engine hands a
 * callback the material first, in OnSetMaterial, and the values copied into its members there go
 * out in the OnSetConstants that follows. The matrices, the clock and the lights are instead read
 * afresh on each send. The zoom passes share one cached level at file scope without a lock, so
 * they count on being drawn from one thread.
 */
#include "rendering/materials/effect_shader_callbacks.h"

#include "core/process_values.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/post_processor_scene.h"

#include <ICameraSceneNode.h>
#include <IMaterialRendererServices.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SMaterial.h>
#include <glog/logging.h>

#include <algorithm>
#include <string>

using irr::video::IMaterialRendererServices;

namespace materials
{

namespace
{

// Glow and bulge materials share a source file and a vertex entry and differ only in the fragment
// entry: 1016 and 1018 both compile Laser_Beam_Glow_Bulge.hlsl, 1017 and 1019 its heal
// counterpart. Renaming such a file or its vertex entry means changing two rows.
constexpr ShaderMaterialEntry kShaderMaterials[] = {
    {ECMT_OPTICAL_FLARE,
     {"shaders/OpticalFlare.hlsl", "optical_flare_vertex", "optical_flare_fragment", ShaderModel::Two}},
    {ECMT_ENVELOPMENT,
     {"shaders/Envelopment.hlsl", "envelopment_vertex", "envelopment_fragment", ShaderModel::Three}},
    {ECMT_LASER_LIGHTNING,
     {"shaders/Laser_Lightning.hlsl", "laser_vertex", "laser_fragment", ShaderModel::Two}},
    {ECMT_LASER_NEW_LIGHTNING,
     {"shaders/Laser_New_Lightning.hlsl", "laser_vertex", "laser_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_CORE,
     {"shaders/Laser_Beam_Core.hlsl", "laser_vertex", "laser_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_NEW_CORE,
     {"shaders/Laser_Beam_New_Core.hlsl", "laser_vertex", "laser_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_GLOW,
     {"shaders/Laser_Beam_Glow_Bulge.hlsl", "laser_vertex", "laser_glow_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_HEAL_GLOW,
     {"shaders/Laser_Beam_Heal_Glow_Bulge.hlsl", "laser_vertex", "laser_glow_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_GLOW_BULGE,
     {"shaders/Laser_Beam_Glow_Bulge.hlsl", "laser_vertex", "laser_bulge_fragment", ShaderModel::Two}},
    {ECMT_LASER_BEAM_HEAL_GLOW_BULGE,
     {"shaders/Laser_Beam_Heal_Glow_Bulge.hlsl", "laser_vertex", "laser_bulge_fragment", ShaderModel::Two}},
    {ECMT_LASER_MUZZLE,
     {"shaders/Laser_Muzzle.hlsl", "laser_muzzle_vertex", "laser_muzzle_fragment", ShaderModel::Two}},
    {ECMT_WARP_TRAIL,
     {"shaders/Warp_Trail.hlsl", "warp_trail_vertex", "warp_trail_fragment", ShaderModel::Two}},
};
// 1022 - 1010 = 12 rows. This catches a missing or surplus row at compile time, but not a
// duplicated id or a changed order.
static_assert(std::size(kShaderMaterials) == ECMT_LAST - ECMT_OPTICAL_FLARE);

// The zoom seen last and the level computed for it, shared by every zoom pass.
float lastZoomDistance = 0.0f;
float lastZoomLevel = 1.3f;

} // namespace

std::span<const ShaderMaterialEntry> ShaderMaterialTable()
{
    // The table has static lifetime, so a caller may keep the span.
    return kShaderMaterials;
}

irr::video::IShaderConstantSetCallBack* NewShaderMaterialCallback(int32_t id)
{
    // An id without a case of its own gets the laser callback, muzzle and warp trail included, and
    // an id outside the table is not rejected. A new material that takes other constants needs its
    // own case here.
    switch (id)
    {
    case ECMT_OPTICAL_FLARE:
        return new OpticalFlareShaderCallback();
    case ECMT_ENVELOPMENT:
        return new EnvelopmentShaderCallback();
    default:
        return new LaserShaderCallback(id);
    }
}

float GlobalTimeSeconds()
{
    // The factor turns milliseconds into seconds: a clock of 2500 gives 2.5.
    return static_cast<float>(GameClock) * 0.001f;
}

OpticalFlareShaderCallback::OpticalFlareShaderCallback() : missing_("OpticalFlareShaderCallback") {}

void OpticalFlareShaderCallback::OnSetMaterial(const irr::video::SMaterial& material)
{
    // OnSetConstants is not given the material, so the value has to be kept until then.
    exposure_ = material.MaterialTypeParam2;
}

void OpticalFlareShaderCallback::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant worldViewProjection("WorldViewProjection");
    static ShaderConstant exposureConstant("Exposure");
    float worldToClip[16];
    WorldViewProjection(services->getVideoDriver(), worldToClip);
    SetVertexChecked(services, worldViewProjection, worldToClip, 16, missing_);
    SetPixelChecked(services, exposureConstant, &exposure_, 1, missing_);
}

void EnvelopmentShaderCallback::OnSetMaterial(const irr::video::SMaterial& material)
{
    // Each colour array holds four floats, the count that OnSetConstants passes for it, so the two
    // have to change together.
    ColourToFloats(material.AmbientColor, ambient_);
    ColourToFloats(material.DiffuseColor, diffuse_);
    ColourToFloats(material.EmissiveColor, emissive_);
    specularExponent_ = material.Shininess;
}

void EnvelopmentShaderCallback::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant camPosition("CamPosition");
    static ShaderConstant worldViewProj("WorldViewProj");
    static ShaderConstant world("World");
    static ShaderConstant materialAmbient("MaterialAmbient");
    static ShaderConstant materialDiffuse("MaterialDiffuse");
    static ShaderConstant materialEmissive("MaterialEmissive");
    static ShaderConstant specularExponent("SpecularExponent");

    irr::scene::ISceneManager* scene = rendering::ShaderSceneManager();
    irr::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera() : nullptr;
    // With no scene or no active camera, CamPosition is left out of this call and the other
    // constants are still sent.
    if (camera != nullptr)
    {
        const irr::core::vector3df position = camera->getAbsolutePosition();
        const float floats[3] = {position.X, position.Y, position.Z};
        SetVertex(services, camPosition, floats, 3);
    }
    irr::video::IVideoDriver* driver = services->getVideoDriver();
    float product[16];
    WorldViewProjection(driver, product);
    SetVertex(services, worldViewProj, product, 16);
    SetVertex(services, world, driver->getTransform(irr::video::ETS_WORLD).pointer(), 16);
    SetPixel(services, materialAmbient, ambient_, 4);
    SetPixel(services, materialDiffuse, diffuse_, 4);
    SetPixel(services, materialEmissive, emissive_, 4);
    SetPixel(services, specularExponent, &specularExponent_, 1);
    // At most two lights are asked for. The number taken is not passed on to the shader, unlike in
    // the ship callback, which sends it as LCount.
    SetShaderLights(services, scene, kLightLimit, kSpecularFactor);
}

// The id goes into the name so that instances serving different ids can be told apart, as in
// "LaserShaderCallback 1012".
LaserShaderCallback::LaserShaderCallback(int32_t customId)
    : customId_(customId), missing_("LaserShaderCallback " + std::to_string(customId))
{
}

void LaserShaderCallback::OnSetMaterial(const irr::video::SMaterial& material)
{
    // All three values are kept whatever the id; OnSetConstants picks the ones to send.
    ColourToFloats(material.DiffuseColor, core_);
    ColourToFloats(material.AmbientColor, glow_);
    parameter_ = material.MaterialTypeParam2;
}

void LaserShaderCallback::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    // These statics are built on the first call and then shared by the instances of all laser ids.
    static ShaderConstant worldViewProjection("WorldViewProjection");
    static ShaderConstant materialDiffuse("MaterialDiffuse");
    static ShaderConstant globalTime("GlobalTime");
    static ShaderConstant fade("Fade");
    static ShaderConstant coreColor("CoreColor");
    static ShaderConstant glowColor("GlowColor");
    static ShaderConstant laserLength("LaserLength");

    float worldToClip[16];
    WorldViewProjection(services->getVideoDriver(), worldToClip);
    SetVertexChecked(services, worldViewProjection, worldToClip, 16, missing_);
    // 1012 and 1014 take the diffuse colour in the vertex stage and nothing more, so the early
    // return also keeps GlobalTime from being sent for them.
    if (customId_ == ECMT_LASER_LIGHTNING || customId_ == ECMT_LASER_BEAM_CORE)
    {
        SetVertex(services, materialDiffuse, core_, 4);
        return;
    }
    // The remaining eight ids get the clock. For 1016 to 1021 the matrix and the clock are
    // everything, and the colours and parameter kept from their material are not sent.
    const float time = GlobalTimeSeconds();
    SetPixel(services, globalTime, &time, 1);
    if (customId_ == ECMT_LASER_NEW_LIGHTNING)
    {
        SetPixel(services, fade, &parameter_, 1);
        SetPixel(services, coreColor, core_, 4);
        SetPixel(services, glowColor, glow_, 4);
    }
    else if (customId_ == ECMT_LASER_BEAM_NEW_CORE)
    {
        // The MaterialTypeParam2 that goes out as Fade for 1013 goes out as LaserLength for 1015.
        SetPixel(services, laserLength, &parameter_, 1);
    }
}

ZoomShaderCallback::ZoomShaderCallback(uint32_t flags, std::function<float()> zoomDistance)
    : ScreenQuadCB(flags), zoomDistance_(std::move(zoomDistance))
{
}

float ZoomShaderCallback::ZoomLevel(float zoomDistance)
{
    // The distance is clamped to the range 0 to 3200 before the subtraction, which keeps the level
    // between 0.08125 and 1.38125. A distance of 1000 gives 2400 * 0.00040625 = 0.975.
    return (3400.0f - std::min(std::max(zoomDistance, 0.0f), 3200.0f)) * 0.00040625f;
}

void ZoomShaderCallback::OnSetConstants(IMaterialRendererServices* services, irr::s32 userData)
{
    static ShaderConstant zoomLevel("ZoomLevel");
    // The override replaces the base method, so without this call the screen-quad constants would
    // not be sent.
    ScreenQuadCB::OnSetConstants(services, userData);
    const float zoom = zoomDistance_ ? zoomDistance_() : 0.0f;
    // The level is computed again only when the distance differs from the last one seen by any
    // zoom pass. An exact comparison is enough, since a tiny change merely costs one more
    // computation.
    if (zoom != lastZoomDistance)
    {
        lastZoomDistance = zoom;
        lastZoomLevel = ZoomLevel(zoom);
    }
    SetPixel(services, zoomLevel, &lastZoomLevel, 1);
}

} // namespace materials

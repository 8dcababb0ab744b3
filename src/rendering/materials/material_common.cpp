/*
 * Feeds shader programs their constants, one named value at a time. A ShaderConstant turns its
 * name into an id through the services, and the set functions pass that id and the floats on, the
 * checked ones also handing a failure to the material's MissingConstants. The larger functions
 * build on these: one gathers the scene's lights into fixed arrays and sends them, the other reads
 * the driver's transforms and the active camera. Their ShaderConstant objects are function
 * statics, so the cached ids are shared by every caller and outlive a single draw.
 */
#include "rendering/materials/material_common.h"

#include "game/lag_killer.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <IMaterialRendererServices.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <SColor.h>
#include <glog/logging.h>

using irr::core::matrix4;
using irr::video::IMaterialRendererServices;

namespace materials
{

namespace
{
constexpr int kGpuCritical = 3;
constexpr float kLightColourFactor = 1.5f;
// The minus sign turns the direction light travels in into a point it comes from, and the size
// puts that point far away. Direction (0, -1, 0) gives position (0, 10000, 0).
constexpr float kDirectionalDistance = -10000.0f;
} // namespace

// The driver pointer is the cache key: it starts null, so the first call asks for the id, and a
// call with another driver asks again. Without the comparison an id from the old driver's name
// table would be used with the new one.
uint8_t ShaderConstant::Id(IMaterialRendererServices* services)
{
    irr::video::IVideoDriver* driver = services->getVideoDriver();
    if (driver_ != driver)
    {
        id_ = services->getShaderConstantId(name_);
        driver_ = driver;
    }
    return id_;
}

void MissingConstants::Report(ShaderConstant& constant, uint8_t id)
{
    // The bitset has 256 bits, one for each value a uint8_t can hold, so no id can be out of range
    // here.
    if (reported_.test(id))
        return;
    reported_.set(id);
    LOG(ERROR) << "Shader constant not set: " << constant.Name() << " (" << material_ << ")";
}

bool SetVertex(IMaterialRendererServices* services, ShaderConstant& constant, const float* floats, int count)
{
    return services->setVertexShaderConstant(constant.Id(services), floats, count);
}

bool SetPixel(IMaterialRendererServices* services, ShaderConstant& constant, const float* floats, int count)
{
    return services->setPixelShaderConstant(constant.Id(services), floats, count);
}

bool SetVertexChecked(IMaterialRendererServices* services, ShaderConstant& constant, const float* floats,
                      int count, MissingConstants& missing)
{
    // The id is fetched once and used for both the set and the report, so the bit marked as
    // reported is that of the id that failed.
    const uint8_t id = constant.Id(services);
    if (services->setVertexShaderConstant(id, floats, count))
        return true;
    missing.Report(constant, id);
    return false;
}

bool SetPixelChecked(IMaterialRendererServices* services, ShaderConstant& constant, const float* floats,
                     int count, MissingConstants& missing)
{
    const uint8_t id = constant.Id(services);
    if (services->setPixelShaderConstant(id, floats, count))
        return true;
    missing.Report(constant, id);
    return false;
}

void ColourToFloats(const irr::video::SColor& colour, float out[4])
{
    // Integer channels are divided by a float, so no fraction is lost: 255 gives 1.0 and 51 gives
    // 0.2.
    out[0] = colour.getRed() / 255.0f;
    out[1] = colour.getGreen() / 255.0f;
    out[2] = colour.getBlue() / 255.0f;
    out[3] = colour.getAlpha() / 255.0f;
}

// Walks the light list once and packs the lights that pass into consecutive slots. Slots beyond
// the count keep the zeros from the struct's initialisers, and a null scene manager gives a result
// with no lights at all.
ShaderLights CollectShaderLights(irr::scene::ISceneManager* sceneManager, int limit, float specularFactor)
{
    ShaderLights lights;
    if (sceneManager == nullptr)
        return lights;
    // The arrays hold kMaxShaderLights entries, so a larger limit is cut here before it can bound
    // the loop.
    if (limit > kMaxShaderLights)
        limit = kMaxShaderLights;
    const irr::core::array<irr::scene::ISceneNode*>& list = sceneManager->getLightList();
    for (irr::u32 i = 0; i < list.size() && lights.count < limit; ++i)
    {
        irr::scene::ISceneNode* node = list[i];
        // The type test must come before the cast below, since the list holds plain scene nodes
        // and static_cast checks nothing. Skipped nodes use up no slot, so hidden lights do not
        // count towards the limit.
        if (node == nullptr || !node->isVisible() || node->getType() != irr::scene::ESNT_LIGHT)
            continue;
        const irr::video::SLight& data = static_cast<irr::scene::ILightSceneNode*>(node)->getLightData();
        // The slot is the count before the increment. The third light taken gets slot 2, so its
        // position, colour and specular start at index 6 and its attenuation is at index 2.
        const int slot = lights.count++;
        float* position = lights.positions + 3 * slot;
        if (data.Type == irr::video::ELT_DIRECTIONAL)
        {
            position[0] = data.Direction.X * kDirectionalDistance;
            position[1] = data.Direction.Y * kDirectionalDistance;
            position[2] = data.Direction.Z * kDirectionalDistance;
            lights.attenuations[slot] = 0.0f;
        }
        else
        {
            position[0] = data.Position.X;
            position[1] = data.Position.Y;
            position[2] = data.Position.Z;
            // A radius of 50 gives 0.02. A zero radius would divide by zero, so it gets
            // attenuation 0, the same value as a directional light.
            lights.attenuations[slot] = data.Radius != 0.0f ? 1.0f / data.Radius : 0.0f;
        }
        float* colour = lights.colours + 3 * slot;
        // The product is not clamped: a diffuse channel of 0.8 is sent as 1.2.
        colour[0] = data.DiffuseColor.r * kLightColourFactor;
        colour[1] = data.DiffuseColor.g * kLightColourFactor;
        colour[2] = data.DiffuseColor.b * kLightColourFactor;
        float* specular = lights.speculars + 3 * slot;
        specular[0] = data.SpecularColor.r * specularFactor;
        specular[1] = data.SpecularColor.g * specularFactor;
        specular[2] = data.SpecularColor.b * specularFactor;
    }
    return lights;
}

int SetShaderLights(IMaterialRendererServices* services, irr::scene::ISceneManager* sceneManager, int limit,
                    float specularFactor)
{
    static ShaderConstant lightPositions("LightPositions");
    static ShaderConstant lightColors("LightColors");
    static ShaderConstant specularColors("SpecularColors");
    static ShaderConstant lightAtts("LightAtts");
    const ShaderLights lights = CollectShaderLights(sceneManager, limit, specularFactor);
    // The arrays go out at the size of the limit and not of the count, so the zeros of unused
    // slots replace lights left from an earlier call. With a limit of 4 and one light, 12 position
    // floats are sent, 9 of them zero. The results are ignored, so a program without these
    // constants causes no log entry.
    SetPixel(services, lightPositions, lights.positions, 3 * limit);
    SetPixel(services, lightColors, lights.colours, 3 * limit);
    SetPixel(services, specularColors, lights.speculars, 3 * limit);
    SetPixel(services, lightAtts, lights.attenuations, limit);
    return lights.count;
}

void WorldViewProjection(irr::video::IVideoDriver* driver, float out[16])
{
    // The product must be built in this order, as matrix multiplication does not commute: world
    // applies to a vertex first, then view, then projection. It is a copy, so multiplying in place
    // leaves the driver's own projection alone.
    matrix4 product = driver->getTransform(irr::video::ETS_PROJECTION);
    product *= driver->getTransform(irr::video::ETS_VIEW);
    product *= driver->getTransform(irr::video::ETS_WORLD);
    for (int i = 0; i < 16; ++i)
        out[i] = product[i];
}

void SetCommonShaderConstants(irr::scene::ISceneManager* sceneManager, IMaterialRendererServices* services,
                              const float* textureOffset, MissingConstants& missing)
{
    static ShaderConstant world("mWorld");
    static ShaderConstant worldViewProjConstant("mWorldViewProj");
    static ShaderConstant worldInverseTranspose("mWorldInverseTranspose");
    static ShaderConstant textureOffsetConstant("TextureOffset");
    static ShaderConstant camPosition("CamPosition");

    irr::video::IVideoDriver* driver = services->getVideoDriver();
    const matrix4& worldMatrix = driver->getTransform(irr::video::ETS_WORLD);
    SetVertexChecked(services, world, worldMatrix.pointer(), 16, missing);
    float worldViewProj[16];
    WorldViewProjection(driver, worldViewProj);
    SetVertexChecked(services, worldViewProjConstant, worldViewProj, 16, missing);
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling.
    // Computing and sending it is skipped once the reduction reaches 0.5, so shaders used at that
    // level cannot count on a fresh value.
    if (LagKillerReduction(kGpuCritical) < 0.5f)
    {
        matrix4 inverse;
        worldMatrix.getInverse(inverse);
        const matrix4 transposed = inverse.getTransposed();
        SetVertexChecked(services, worldInverseTranspose, transposed.pointer(), 16, missing);
    }
    if (textureOffset != nullptr)
        SetVertexChecked(services, textureOffsetConstant, textureOffset, 2, missing);
    irr::scene::ICameraSceneNode* camera =
        sceneManager != nullptr ? sceneManager->getActiveCamera() : nullptr;
    if (camera != nullptr)
    {
        const irr::core::vector3df position = camera->getAbsolutePosition();
        const float floats[3] = {position.X, position.Y, position.Z};
        // This set is unchecked, unlike those above, so a program that does not use the camera
        // position is not reported as lacking it.
        SetVertex(services, camPosition, floats, 3);
    }
}

} // namespace materials

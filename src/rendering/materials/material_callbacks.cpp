/*
 * Feeds the shaders of ships, tinted glows, planets, planet rims and the refraction bubble.
 * OnSetMaterial reduces the engine's material to a few floats and flags, and the next
 * OnSetConstants sends them together with what belongs to the scene, such as ambient light and
 * lights. The scene comes from the post processor given at construction, or from the shared one if
 * that pointer is null. The callbacks keep the raw post processor pointer, so it has to outlive
 * them.
 */
#include "rendering/materials/material_callbacks.h"

#include "rendering/materials/post_processor_scene.h"
#include "services/ambient_colour.h"

#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

using irr::video::IMaterialRendererServices;
using irr::video::SColor;

namespace materials
{

namespace
{

constexpr int kUnscaledAmbient = 1;
constexpr int kTenthAmbient = 3;

irr::scene::ISceneManager* SceneOf(rendering::PostProcessorScene* postProcessor)
{
    return postProcessor != nullptr ? postProcessor->GetSceneManager() : rendering::ShaderSceneManager();
}

// ColourToFloats fills four floats, but the ambient constant takes three, so the alpha is dropped
// here.
void AmbientToFloats(int32_t kind, float out[3])
{
    float colour[4];
    ColourToFloats(SColor(GetScaledAmbientColor(kind)), colour);
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
}

// The tints go out as three floats each, without their alpha. Tint i belongs to the constant
// numbered i + 1.
void SetTints(IMaterialRendererServices* services, const std::array<SColor, 3>& tints)
{
    static ShaderConstant layers[3] = {ShaderConstant("TintLayer1"), ShaderConstant("TintLayer2"),
                                       ShaderConstant("TintLayer3")};
    for (int i = 0; i < 3; ++i)
    {
        float colour[4];
        ColourToFloats(tints[i], colour);
        SetPixel(services, layers[i], colour, 3);
    }
}

// This has to be a template: only with a dependent type does the compiler discard the branch that
// names TintColor1 when the material has no such member.
template <typename Material> std::array<SColor, 3> TintsOf(const Material& material)
{
    // Engines without tint colours on their materials give black tints.
    if constexpr (requires { material.TintColor1; })
        return {SColor(material.TintColor1), SColor(material.TintColor2), SColor(material.TintColor3)};
    else
        return {SColor(0), SColor(0), SColor(0)};
}

} // namespace

std::array<SColor, 3> MaterialTints(const irr::video::SMaterial& material)
{
    return TintsOf(material);
}

ShipMaterialCB::ShipMaterialCB(rendering::PostProcessorScene* postProcessor, int32_t shaderLevel)
    : ShipMaterialCB(postProcessor, shaderLevel, "ShipMaterialCB")
{
}

// Derived classes pass their own name, so that their missing_ is labelled with the class actually
// in use.
ShipMaterialCB::ShipMaterialCB(rendering::PostProcessorScene* postProcessor, int32_t shaderLevel,
                               const char* name)
    : postProcessor_(postProcessor), shaderLevel_(shaderLevel), missing_(name)
{
}

void ShipMaterialCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    ColourToFloats(material.DiffuseColor, diffuseTint_);
    specularExponent_ = material.Shininess;
    // The presence of texture layer 2 alone switches sphere mapping on. It is held as a float
    // because it is sent as one.
    sphereMapping_ = material.getTexture(2) != nullptr ? 1.0f : 0.0f;
    normalMap_ = material.getTexture(1) != nullptr;
    // The identity when the layer has no matrix: no offset.
    const irr::core::matrix4& matrix = material.getTextureMatrix(0);
    // Irrlicht's setTextureTranslate stores x and y in elements 8 and 9, so a layer moved by 0.25
    // in x gives the offset 0.25, 0. Scale and rotation in the matrix are not carried over.
    textureOffset_[0] = matrix[8];
    textureOffset_[1] = matrix[9];
}

void ShipMaterialCB::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant ambientColor("AmbientColor");
    static ShaderConstant diffuseTint("DiffuseTint");
    static ShaderConstant specularExponent("SpecularExponent");
    static ShaderConstant doSphereMapping("DoSphereMapping");
    static ShaderConstant useNormalMap("UseNormalMap");
    static ShaderConstant lightCount("LCount");

    irr::scene::ISceneManager* scene = SceneOf(postProcessor_);
    SetCommonShaderConstants(scene, services, textureOffset_, missing_);
    float ambient[3];
    AmbientToFloats(kUnscaledAmbient, ambient);
    SetPixel(services, ambientColor, ambient, 3);
    SetPixel(services, diffuseTint, diffuseTint_, 4);
    // LightLimit gives eight lights at level 3 and above and two below it. The number actually
    // taken is needed for LCount further down.
    const int taken = SetShaderLights(services, scene, LightLimit(), kSpecularFactor);
    SetPixel(services, specularExponent, &specularExponent_, 1);
    SetPixel(services, doSphereMapping, &sphereMapping_, 1);
    // The level 2 variant is sent neither the normal map switch nor the light count.
    if (shaderLevel_ >= 3)
    {
        const float normalMap = normalMap_ ? 1.0f : 0.0f;
        SetPixel(services, useNormalMap, &normalMap, 1);
        // Three lights are sent as 3.5. The half keeps the value well away from a whole number, so
        // cutting it back to an integer gives 3 even after a small rounding error.
        const float count = static_cast<float>(taken) + 0.5f;
        SetPixel(services, lightCount, &count, 1);
    }
}

// The level is fixed at 3, so a tinted ship is always lit with the limit of eight lights.
ShipTintMaterialCB::ShipTintMaterialCB(rendering::PostProcessorScene* postProcessor)
    : ShipMaterialCB(postProcessor, 3, "ShipTintMaterialCB")
{
}

void ShipTintMaterialCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    // The base class keeps its values in private members, so only this call can refresh them for
    // the new material.
    ShipMaterialCB::OnSetMaterial(material);
    tints_ = MaterialTints(material);
}

void ShipTintMaterialCB::OnSetConstants(IMaterialRendererServices* services, irr::s32 userData)
{
    ShipMaterialCB::OnSetConstants(services, userData);
    SetTints(services, tints_);
}

void ShipTintGlowMaterialCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    tints_ = MaterialTints(material);
}

// No matrix, light or ambient constant is sent here, so the method needs neither a scene nor a
// post processor.
void ShipTintGlowMaterialCB::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    SetTints(services, tints_);
}

PlanetMaterialCB::PlanetMaterialCB(rendering::PostProcessorScene* postProcessor, bool specular)
    : postProcessor_(postProcessor), specular_(specular), missing_("PlanetMaterialCB")
{
}

void PlanetMaterialCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    // The alpha of the diffuse colour serves as the visibility, scaled from 0 to 255 down to 0 to
    // 1: an alpha of 51 gives 0.2.
    visibility_ = material.DiffuseColor.getAlpha() / 255.0f;
    ColourToFloats(material.EmissiveColor, rimColour_);
    normalMap_ = material.getTexture(1) != nullptr;
}

void PlanetMaterialCB::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant ambientColor("AmbientColor");
    static ShaderConstant lightPositions("LightPositions");
    static ShaderConstant lightColors("LightColors");
    static ShaderConstant rimColor("RimColor");
    static ShaderConstant specularColors("SpecularColors");
    static ShaderConstant lightAtts("LightAtts");
    static ShaderConstant lightCount("LCount");
    static ShaderConstant visibility("Visibility");
    static ShaderConstant useNormalMap("UseNormalMap");

    irr::scene::ISceneManager* scene = SceneOf(postProcessor_);
    // The null pointer stands where ships pass their texture offset; planets have none to give.
    SetCommonShaderConstants(scene, services, nullptr, missing_);
    float ambient[3];
    AmbientToFloats(kTenthAmbient, ambient);
    SetPixel(services, ambientColor, ambient, 3);
    // The planet sends its rim colour between the light colours and the speculars.
    const ShaderLights lights = CollectShaderLights(scene, kLightLimit, kSpecularFactor);
    // The arrays go out at full size, 3 * 8 = 24 floats, even when fewer lights were collected;
    // LCount carries the number that counts.
    SetPixel(services, lightPositions, lights.positions, 3 * kLightLimit);
    SetPixel(services, lightColors, lights.colours, 3 * kLightLimit);
    SetPixel(services, rimColor, rimColour_, 4);
    // Without the specular flag the values are still collected but not sent.
    if (specular_)
        SetPixel(services, specularColors, lights.speculars, 3 * kLightLimit);
    // Attenuation is one float per light, so eight here and not 24.
    SetPixel(services, lightAtts, lights.attenuations, kLightLimit);
    // The half is added for the same reason as in the ship callback: eight lights go out as 8.5.
    const float count = static_cast<float>(lights.count) + 0.5f;
    SetPixel(services, lightCount, &count, 1);
    SetPixel(services, visibility, &visibility_, 1);
    const float normalMap = normalMap_ ? 1.0f : 0.0f;
    SetPixel(services, useNormalMap, &normalMap, 1);
}

PlanetRimOnlyMaterialCB::PlanetRimOnlyMaterialCB(rendering::PostProcessorScene* postProcessor)
    : postProcessor_(postProcessor), missing_("PlanetRimOnlyMaterialCB")
{
}

void PlanetRimOnlyMaterialCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    visibility_ = material.DiffuseColor.getAlpha() / 255.0f;
    // ColourToFloats writes four floats and rimColour_ has room for three, so the colour has to
    // pass through a local array.
    float rim[4];
    ColourToFloats(material.EmissiveColor, rim);
    rimColour_[0] = rim[0];
    rimColour_[1] = rim[1];
    rimColour_[2] = rim[2];
}

void PlanetRimOnlyMaterialCB::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant rimColor("RimColor");
    static ShaderConstant visibility("Visibility");
    SetCommonShaderConstants(SceneOf(postProcessor_), services, nullptr, missing_);
    // Three floats here, while the full planet material sends RimColor with four.
    SetPixel(services, rimColor, rimColour_, 3);
    SetPixel(services, visibility, &visibility_, 1);
}

RefBubbleShaderCB::RefBubbleShaderCB() : missing_("RefBubbleShaderCB") {}

void RefBubbleShaderCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    bubbleAlpha_ = material.MaterialTypeParam2;
}

void RefBubbleShaderCB::OnSetConstants(IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant worldViewProjConstant("mWorldViewProj");
    static ShaderConstant bubbleAlpha("BubbleAlpha");
    float worldViewProj[16];
    // The matrix is computed and sent directly instead of through SetCommonShaderConstants, so
    // this callback needs no scene. It goes to the vertex stage and the alpha to the pixel stage.
    WorldViewProjection(services->getVideoDriver(), worldViewProj);
    SetVertexChecked(services, worldViewProjConstant, worldViewProj, 16, missing_);
    SetPixelChecked(services, bubbleAlpha, &bubbleAlpha_, 1, missing_);
}

} // namespace materials

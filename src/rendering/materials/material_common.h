// What every shader-constant callback shares: constant names resolved to ids once, sets that report a
// constant the program lacks, the frame's lights for the lit materials and the common vertex constants.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>

namespace irr
{
namespace scene
{
class ISceneManager;
}
namespace video
{
class IMaterialRendererServices;
class IVideoDriver;
class SColor;
} // namespace video
} // namespace irr

namespace materials
{

// One constant name at one call site; its id is asked once per driver (the name table is the driver's).
class ShaderConstant
{
public:
    explicit ShaderConstant(const char* name) : name_(name) {}

    uint8_t Id(irr::video::IMaterialRendererServices* services);
    const char* Name() const { return name_; }

private:
    const char* name_;
    irr::video::IVideoDriver* driver_ = nullptr;
    uint8_t id_ = 0;
};

// The constants of one material that were reported missing, so that each is logged once.
class MissingConstants
{
public:
    explicit MissingConstants(std::string material) : material_(std::move(material)) {}

    // Logs at ERROR the first time the named constant of this material could not be set.
    void Report(ShaderConstant& constant, uint8_t id);
    bool Reported(uint8_t id) const { return reported_.test(id); }

private:
    std::string material_;
    std::bitset<256> reported_;
};

// Unchecked sets: the result is the services' answer.
bool SetVertex(irr::video::IMaterialRendererServices* services, ShaderConstant& constant, const float* floats,
               int count);
bool SetPixel(irr::video::IMaterialRendererServices* services, ShaderConstant& constant, const float* floats,
              int count);
// Checked sets: a constant the program lacks is reported (once per material and name) rather than ending
// the program: a data file must not end the client, and GLSL drops uniforms a program never reads.
bool SetVertexChecked(irr::video::IMaterialRendererServices* services, ShaderConstant& constant,
                      const float* floats, int count, MissingConstants& missing);
bool SetPixelChecked(irr::video::IMaterialRendererServices* services, ShaderConstant& constant,
                     const float* floats, int count, MissingConstants& missing);

// Colour channels as floats 0 to 1, red, green, blue, alpha.
void ColourToFloats(const irr::video::SColor& colour, float out[4]);

// The frame's lights as the lit shaders take them: at most kMaxShaderLights, three floats per position,
// colour and specular, one attenuation each; unused slots are zero.
constexpr int kMaxShaderLights = 8;
struct ShaderLights
{
    float positions[3 * kMaxShaderLights] = {};
    float colours[3 * kMaxShaderLights] = {};
    float speculars[3 * kMaxShaderLights] = {};
    float attenuations[kMaxShaderLights] = {};
    int count = 0;
};

// The light rule: the visible light nodes registered this frame, in list order, up to the limit; colours
// times 1.5, speculars times the factor; a directional light at -10000 times its direction with
// attenuation 0, any other at its position with attenuation 1 / radius.
ShaderLights CollectShaderLights(irr::scene::ISceneManager* sceneManager, int limit, float specularFactor);

// Sends the lights by the light rule as "LightPositions", "LightColors", "SpecularColors" and "LightAtts",
// each at the full size of the limit; the number of lights taken.
int SetShaderLights(irr::video::IMaterialRendererServices* services, irr::scene::ISceneManager* sceneManager,
                    int limit, float specularFactor);

// The vertex constants every object material starts with: "mWorld", "mWorldViewProj", while the
// "gpucritical" reduction is below 0.5 "mWorldInverseTranspose", "TextureOffset" when an offset is given,
// "CamPosition" when the scene has an active camera.
void SetCommonShaderConstants(irr::scene::ISceneManager* sceneManager,
                              irr::video::IMaterialRendererServices* services, const float* textureOffset,
                              MissingConstants& missing);

// The driver's projection x view x world, as the shaders take it.
void WorldViewProjection(irr::video::IVideoDriver* driver, float out[16]);

} // namespace materials

#include "rendering/materials/transparent_solid_materials.h"

#include <IMaterialRendererServices.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <string>

namespace materials
{

namespace
{

// Layer 0 as the one-texture-blend material draws it: texture × vertex colour times the packed
// parameter's scale, the alpha from the vertex colour (1), the texture (2) or both.
constexpr const char* kBaseLayer = R"(#version 120
uniform sampler2D layer0;
uniform sampler2D layer1;
uniform sampler2D layer2;
uniform sampler2D layer3;
uniform vec4 blend;
vec4 BaseLayer()
{
    vec4 texel = texture2D(layer0, gl_TexCoord[0].st);
    vec3 colour = clamp(texel.rgb * gl_Color.rgb * blend.x, 0.0, 1.0);
    float alpha = blend.y == 1.0 ? gl_Color.a : (blend.y == 2.0 ? texel.a : texel.a * gl_Color.a);
    return vec4(colour, alpha);
}
// Every further layer is read with the first texture-coordinate set; only the colour changes.
vec3 Layer(sampler2D layer)
{
    return texture2D(layer, gl_TexCoord[0].st).rgb;
}
)";

// Specular light times a layer, added.
std::string Source(bool specular, bool caustics)
{
    std::string body = "void main()\n{\n    vec4 colour = BaseLayer();\n";
    if (caustics)
    {
        body += "    colour.rgb = clamp(colour.rgb + Layer(layer1), 0.0, 1.0);\n";
        body += "    colour.rgb = clamp(colour.rgb + Layer(layer2) * gl_SecondaryColor.rgb, 0.0, 1.0);\n";
        if (specular)
            body += "    colour.rgb = clamp(colour.rgb + Layer(layer3) * gl_SecondaryColor.rgb, 0.0, 1.0);\n";
    }
    else if (specular)
    {
        body += "    colour.rgb = clamp(colour.rgb + Layer(layer1) * gl_SecondaryColor.rgb, 0.0, 1.0);\n";
    }
    body += "    gl_FragColor = colour;\n}\n";
    return kBaseLayer + body;
}

constexpr const char* kStasis = R"(
uniform vec4 tint;
void main()
{
    gl_FragColor = vec4(clamp(tint.rgb + Layer(layer1), 0.0, 1.0), gl_Color.a);
}
)";

// The light model the driver gives a material: specular light apart from the lit colour when it shines.
bool DriverSeparatesSpecular(const irr::video::SMaterial& material)
{
    return material.Shininess != 0.0f && material.ColorMaterial != irr::video::ECM_SPECULAR;
}

bool IsOpenGl(irr::video::IVideoDriver* driver)
{
    return driver != nullptr && driver->getDriverType() == irr::video::EDT_OPENGL;
}

irr::video::IMaterialRenderer* GrabBlendRenderer(irr::video::IVideoDriver* driver)
{
    irr::video::IMaterialRenderer* base = driver->getMaterialRenderer(irr::video::EMT_ONETEXTURE_BLEND);
    if (base != nullptr)
        base->grab();
    return base;
}

} // namespace

TransparentSolidMaterial::TransparentSolidMaterial(bool specular, bool caustics,
                                                   irr::video::IVideoDriver* driver)
    : specular_(specular), caustics_(caustics), driver_(driver), base_(GrabBlendRenderer(driver))
{
    // Under OpenGL the further layers need a program: the fixed-function stages have no specular input.
    if ((specular || caustics) && IsOpenGl(driver))
        program_ =
            std::make_unique<FragmentProgram>(Source(specular, caustics), std::vector<std::string>{"blend"});
}

TransparentSolidMaterial::TransparentSolidMaterial(irr::video::IVideoDriver* driver,
                                                   const char* fragmentSource,
                                                   std::vector<std::string> uniforms)
    : driver_(driver), base_(GrabBlendRenderer(driver))
{
    if (IsOpenGl(driver))
        program_ =
            std::make_unique<FragmentProgram>(std::string(kBaseLayer) + fragmentSource, std::move(uniforms));
}

TransparentSolidMaterial::~TransparentSolidMaterial()
{
    if (base_ != nullptr)
        base_->drop();
}

void TransparentSolidMaterial::OnSetMaterial(const irr::video::SMaterial& material,
                                             const irr::video::SMaterial& lastMaterial,
                                             bool resetAllRenderstates,
                                             irr::video::IMaterialRendererServices* services)
{
    if (base_ != nullptr)
        base_->OnSetMaterial(material, lastMaterial, resetAllRenderstates, services);
    if (program_ == nullptr)
        return;
    // The base keeps only layer 0 bound; the program reads the further ones, with the material's filters.
    driver_->setMaterial(material);
    services->setBasicRenderStates(material, material, false);
    materialSeparateSpecular_ = DriverSeparatesSpecular(material);
    if (material.MaterialType != lastMaterial.MaterialType || resetAllRenderstates)
    {
        programDraws_ = program_->UseUnlessShaderBound();
        if (specular_)
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            separateSpecularSet_ = true;
        }
    }
    // The base applies the packed blend parameter on every call; so does the program.
    if (programDraws_)
        SetUniforms(material);
}

void TransparentSolidMaterial::SetUniforms(const irr::video::SMaterial& material)
{
    irr::video::E_BLEND_FACTOR source;
    irr::video::E_BLEND_FACTOR destination;
    irr::video::E_MODULATE_FUNC modulate;
    irr::u32 alphaSource;
    irr::video::unpack_textureBlendFunc(source, destination, modulate, alphaSource,
                                        material.MaterialTypeParam);
    program_->Set(0, static_cast<float>(modulate), static_cast<float>(alphaSource));
}

bool TransparentSolidMaterial::OnRender(irr::video::IMaterialRendererServices* service,
                                        irr::video::E_VERTEX_TYPE vtxtype)
{
    return base_ != nullptr ? base_->OnRender(service, vtxtype) : true;
}

void TransparentSolidMaterial::OnUnsetMaterial()
{
    if (program_ != nullptr)
    {
        FragmentProgram::UseNone();
        if (separateSpecularSet_)
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                          materialSeparateSpecular_ ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        separateSpecularSet_ = false;
    }
    // The OpenGL driver's own renderers leave blending and the alpha test as they find them, so the base
    // takes back what it set; other drivers' materials set their own.
    if (base_ != nullptr && IsOpenGl(driver_))
        base_->OnUnsetMaterial();
}

irr::s32 TransparentSolidMaterial::getRenderCapability() const
{
    return base_ != nullptr ? base_->getRenderCapability() : 0;
}

TransparentSolidCausticsStasisMaterial::TransparentSolidCausticsStasisMaterial(
    irr::video::IVideoDriver* driver)
    : TransparentSolidMaterial(driver, kStasis, {"tint"})
{
}

void TransparentSolidCausticsStasisMaterial::SetUniforms(const irr::video::SMaterial& material)
{
    // Every change of material, not only of type: two stasis materials in a row may differ in tint.
    const irr::video::SColor tint = material.EmissiveColor;
    program_->Set(0, tint.getRed() / 255.0f, tint.getGreen() / 255.0f, tint.getBlue() / 255.0f);
}

} // namespace materials

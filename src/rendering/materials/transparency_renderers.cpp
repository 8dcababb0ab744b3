#include "rendering/materials/transparency_renderers.h"

#include <IMaterialRendererServices.h>
#include <SMaterial.h>

#include <string>
#include <utility>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace matgl
{

namespace
{

// The layers summed, each sum clamped before the next one, then times the vertex colour; layer n is read
// with texture-coordinate set n. With vertexFirst the first layer is taken times the vertex colour too.
std::string Summed(int layers, bool vertexFirst)
{
    std::string source = "#version 120\n";
    for (int i = 0; i < layers; ++i)
        source += "uniform sampler2D layer" + std::to_string(i) + ";\n";
    source += "void main()\n{\n    vec4 sum = ";
    source += vertexFirst ? "gl_Color * texture2D(layer0, gl_TexCoord[0].st);\n"
                          : "texture2D(layer0, gl_TexCoord[0].st);\n";
    for (int i = 1; i < layers; ++i)
    {
        const std::string n = std::to_string(i);
        source += "    sum = clamp(sum + texture2D(layer" + n + ", gl_TexCoord[" + n + "].st), 0.0, 1.0);\n";
    }
    source += "    gl_FragColor = sum * gl_Color;\n}\n";
    return source;
}

constexpr const char* kFrontToBack = R"(#version 120
uniform sampler2D layer0;
void main()
{
    vec4 texel = texture2D(layer0, gl_TexCoord[0].st);
    gl_FragColor = vec4(texel.rgb * texel.a * gl_Color.a * gl_Color.rgb, (1.0 - texel.a) * (1.0 - gl_Color.a));
}
)";

GLenum DepthFunction(irr::u8 test)
{
    switch (test)
    {
    case irr::video::ECFN_EQUAL:
        return GL_EQUAL;
    case irr::video::ECFN_LESS:
        return GL_LESS;
    case irr::video::ECFN_NOTEQUAL:
        return GL_NOTEQUAL;
    case irr::video::ECFN_GREATEREQUAL:
        return GL_GEQUAL;
    case irr::video::ECFN_GREATER:
        return GL_GREATER;
    case irr::video::ECFN_ALWAYS:
        return GL_ALWAYS;
    default:
        return GL_LEQUAL;
    }
}

} // namespace

MaterialRendererGL::MaterialRendererGL(irr::video::IVideoDriver* driver, std::string fragmentSource)
    : driver_(driver), program_(std::move(fragmentSource))
{
}

void MaterialRendererGL::OnSetMaterial(const irr::video::SMaterial& material,
                                       const irr::video::SMaterial& lastMaterial, bool resetAllRenderstates,
                                       irr::video::IMaterialRendererServices* services)
{
    services->setBasicRenderStates(material, lastMaterial, resetAllRenderstates);
    if (material.MaterialType == lastMaterial.MaterialType && !resetAllRenderstates)
        return;
    program_.UseUnlessShaderBound();
    SetStates();
}

void MaterialRendererGL::OnUnsetMaterial()
{
    materials::FragmentProgram::UseNone();
    UnsetStates();
}

void MaterialRendererGL::SetStates()
{
    // Colour over the target by its own alpha; the target's alpha becomes source + target × (1 − source).
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void MaterialRendererGL::UnsetStates()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

TransparentDiffuseAlpha::TransparentDiffuseAlpha(irr::video::IVideoDriver* driver)
    : MaterialRendererGL(driver, Summed(1, false))
{
}

Transparent2xDiffuseAlpha::Transparent2xDiffuseAlpha(irr::video::IVideoDriver* driver)
    : MaterialRendererGL(driver, Summed(2, false))
{
}

Transparent3xDiffuseAlpha::Transparent3xDiffuseAlpha(irr::video::IVideoDriver* driver)
    : MaterialRendererGL(driver, Summed(3, false))
{
}

Transparent4xDiffuseAlpha::Transparent4xDiffuseAlpha(irr::video::IVideoDriver* driver)
    : MaterialRendererGL(driver, Summed(4, true))
{
}

TransparentFBDiffuseAlpha::TransparentFBDiffuseAlpha(irr::video::IVideoDriver* driver)
    : MaterialRendererGL(driver, kFrontToBack)
{
}

void TransparentFBDiffuseAlpha::OnSetMaterial(const irr::video::SMaterial& material,
                                              const irr::video::SMaterial& lastMaterial,
                                              bool resetAllRenderstates,
                                              irr::video::IMaterialRendererServices* services)
{
    MaterialRendererGL::OnSetMaterial(material, lastMaterial, resetAllRenderstates, services);
    // The driver's basic states write the depth mask every time and the test on a change, so the depth
    // states follow them on every call.
    materialDepthTest_ = material.ZBuffer;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void TransparentFBDiffuseAlpha::SetStates()
{
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
    glAlphaFunc(GL_LESS, 1.0f);
    glEnable(GL_ALPHA_TEST);
}

void TransparentFBDiffuseAlpha::UnsetStates()
{
    MaterialRendererGL::UnsetStates();
    glAlphaFunc(GL_LESS, 0.0f);
    glDisable(GL_ALPHA_TEST);
    // The driver sets the depth test only when a material's test differs from the one before: it must find
    // the test this material asked for, or the strict test would stay with the next material.
    if (materialDepthTest_ == irr::video::ECFN_NEVER)
        glDisable(GL_DEPTH_TEST);
    else
        glDepthFunc(DepthFunction(materialDepthTest_));
}

} // namespace matgl

/*
 * Supplies full-screen passes with sizes and times, as chosen by the flag word given at
 * construction. Work is split over two calls: OnSetMaterial stores the texture sizes, and
 * OnSetConstants later sends them along with the render-target size and the times. The material
 * must therefore be set first, or the sizes sent are those of the previous material. Sets are
 * unchecked, so a flag whose constant the program lacks goes unnoticed.
 */
#include "rendering/materials/screen_quad_cb.h"

#include "rendering/materials/material_common.h"
#include "services/game_values.h"

#include <IMaterialRendererServices.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

namespace materials
{

void ScreenQuadCB::OnSetMaterial(const irr::video::SMaterial& material)
{
    for (int layer = 0; layer < 4; ++layer)
    {
        const irr::video::ITexture* texture = material.getTexture(layer);
        // An empty layer is written as 0 by 0 and not skipped, so that the size of a texture used
        // by an earlier material does not linger.
        const irr::core::dimension2du size =
            texture != nullptr ? texture->getSize() : irr::core::dimension2du();
        textureSizes_[layer][0] = static_cast<float>(size.Width);
        textureSizes_[layer][1] = static_cast<float>(size.Height);
    }
}

void ScreenQuadCB::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32)
{
    static ShaderConstant renderTargetW("RenderTargetW");
    static ShaderConstant renderTargetH("RenderTargetH");
    static ShaderConstant textureW[4] = {ShaderConstant("Texture0W"), ShaderConstant("Texture1W"),
                                         ShaderConstant("Texture2W"), ShaderConstant("Texture3W")};
    static ShaderConstant textureH[4] = {ShaderConstant("Texture0H"), ShaderConstant("Texture1H"),
                                         ShaderConstant("Texture2H"), ShaderConstant("Texture3H")};
    static ShaderConstant timeDiff("TimeDiff");
    static ShaderConstant globalTime("GlobalTime");

    // The driver is asked for the target size only if at least one of the four flags needs it.
    // Vertex and pixel flags are separate because each goes to its own set function.
    if (flags_ &
        (VERTEX_RENDER_TARGET_W | VERTEX_RENDER_TARGET_H | PIXEL_RENDER_TARGET_W | PIXEL_RENDER_TARGET_H))
    {
        const irr::core::dimension2du size = services->getVideoDriver()->getCurrentRenderTargetSize();
        const float width = static_cast<float>(size.Width);
        const float height = static_cast<float>(size.Height);
        if (flags_ & VERTEX_RENDER_TARGET_W)
            SetVertex(services, renderTargetW, &width, 1);
        if (flags_ & VERTEX_RENDER_TARGET_H)
            SetVertex(services, renderTargetH, &height, 1);
        if (flags_ & PIXEL_RENDER_TARGET_W)
            SetPixel(services, renderTargetW, &width, 1);
        if (flags_ & PIXEL_RENDER_TARGET_H)
            SetPixel(services, renderTargetH, &height, 1);
    }
    for (int layer = 0; layer < 4; ++layer)
    {
        // A layer's sizes go only when the layer has a texture.
        if (textureSizes_[layer][0] <= 0.0f || textureSizes_[layer][1] <= 0.0f)
            continue;
        // Each layer owns two neighbouring bits, width then height, so the shift is twice the
        // layer. For layer 2, 0x10 << 4 is 0x100, which is TEXTURE2_W. The enum values must keep
        // this spacing.
        if (flags_ & (TEXTURE0_W << (2 * layer)))
            SetPixel(services, textureW[layer], &textureSizes_[layer][0], 1);
        if (flags_ & (TEXTURE0_H << (2 * layer)))
            SetPixel(services, textureH[layer], &textureSizes_[layer][1], 1);
    }
    if (flags_ & TIME_DIFF)
    {
        const float seconds = FrameDeltaSeconds;
        SetPixel(services, timeDiff, &seconds, 1);
    }
    if (flags_ & GLOBAL_TIME)
    {
        // The clock is scaled by a thousandth, so a value of 2500 is sent as 2.5.
        const float seconds = static_cast<float>(GameClock) * 0.001f;
        SetPixel(services, globalTime, &seconds, 1);
    }
}

} // namespace materials

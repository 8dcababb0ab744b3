// The shader-constant callback of full-screen passes: the render-target size, the sizes of the first four
// textures and two times, each sent only when a bit of the flag word asks for it.
#pragma once

#include <IShaderConstantSetCallBack.h>

#include <cstdint>

namespace materials
{

class ScreenQuadCB : public irr::video::IShaderConstantSetCallBack
{
public:
    enum Flags : uint32_t
    {
        VERTEX_RENDER_TARGET_W = 0x1,
        VERTEX_RENDER_TARGET_H = 0x2,
        PIXEL_RENDER_TARGET_W = 0x4,
        PIXEL_RENDER_TARGET_H = 0x8,
        TEXTURE0_W = 0x10,
        TEXTURE0_H = 0x20,
        TEXTURE1_W = 0x40,
        TEXTURE1_H = 0x80,
        TEXTURE2_W = 0x100,
        TEXTURE2_H = 0x200,
        TEXTURE3_W = 0x400,
        TEXTURE3_H = 0x800,
        TIME_DIFF = 0x1000,
        GLOBAL_TIME = 0x2000,
    };

    explicit ScreenQuadCB(uint32_t flags) : flags_(flags) {}

    // Keeps the sizes of texture layers 0 to 3 (0 and 0 for an empty layer).
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

    uint32_t GetFlags() const { return flags_; }

private:
    uint32_t flags_;
    // Width and height of texture layers 0 to 3.
    float textureSizes_[4][2] = {};
};

} // namespace materials

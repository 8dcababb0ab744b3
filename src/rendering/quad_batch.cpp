/*
 * Turns image rectangles into textured quads and draws them through the Irrlicht driver, either
 * gathered in a batch or one at a time. In the batch, the image calls lead to AddQuad, which
 * writes four vertices into a fixed array; Flush then draws the queued quads with one texture and
 * one material and resets the batch. The index array is filled once in the constructor and not
 * changed afterwards. The free functions share the vertex and material helpers but bypass the
 * queue, so quads waiting in a batch appear only at its next flush.
 */
#include "rendering/quad_batch.h"

#include <algorithm>
#include <cmath>

using irr::f32;
using irr::u16;
using irr::core::vector2df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace rendering
{

namespace
{

const S3DVertex kZeroVertex(0, 0, 0, 0, 0, 0, SColor(0), 0, 0);
// Triangles (0, 1, 2) and (3, 2, 1) of a quad's corners.
constexpr u16 kScreenQuadIndices[6] = {0, 1, 2, 3, 2, 1};

// Writes a quad's four vertices: corners from position and the scaled source size, turned by angle
// degrees about centre, moved half a pixel up and left; texture coordinates from the source rectangle.
void WriteQuad(S3DVertex* out, irr::video::ITexture* texture, const irr::core::recti& source,
               vector2df position, vector2df centre, f32 angle, f32 scaleX, f32 scaleY, const SColor* colours)
{
    const f32 x0 = position.X;
    const f32 y0 = position.Y;
    // The scaled source size gives the far corner: a source 64 pixels wide at scale 2 from x 100
    // ends at x 228. The corner order below is the one the colours and indices rely on.
    const f32 x1 = x0 + f32(source.LowerRightCorner.X - source.UpperLeftCorner.X) * scaleX;
    const f32 y1 = y0 + f32(source.LowerRightCorner.Y - source.UpperLeftCorner.Y) * scaleY;
    vector2df corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    if (angle != 0)
    {
        const f32 radians = angle * irr::core::PI / 180.f;
        const f32 c = std::cos(radians);
        const f32 s = std::sin(radians);
        for (vector2df& corner : corners)
        {
            // With y pointing down, 90 degrees takes an offset of (1, 0) to (0, 1), which looks
            // clockwise.
            const f32 dx = corner.X - centre.X;
            const f32 dy = corner.Y - centre.Y;
            corner = vector2df(centre.X + dx * c - dy * s, centre.Y + dx * s + dy * c);
        }
    }

    f32 u[2] = {f32(source.UpperLeftCorner.X), f32(source.LowerRightCorner.X)};
    f32 v[2] = {f32(source.UpperLeftCorner.Y), f32(source.LowerRightCorner.Y)};
    // Texture pixels become fractions of the texture size: 64 to 128 in a texture 256 wide gives
    // 0.25 to 0.5. With no texture the pixel values stay as they are.
    if (texture)
    {
        const irr::core::dimension2du size = texture->getSize();
        for (f32& value : u)
            value /= f32(size.Width);
        for (f32& value : v)
            value /= f32(size.Height);
    }
    for (int i = 0; i < 4; ++i)
    {
        const SColor colour = colours ? colours[i] : SColor(0xFFFFFFFF);
        // Bit 0 of the corner number picks left or right and bit 1 top or bottom, so corner 2
        // takes u[0] and v[1]. The half pixel comes off after the turn, so the shift is the same
        // at every angle.
        out[i] = S3DVertex(corners[i].X - 0.5f, corners[i].Y - 0.5f, 0, 0, 0, 0, colour, u[i & 1], v[i >> 1]);
    }
}

// The driver's 2D material reset for screen drawing: no lighting, depth or wrapping beyond repeat.
irr::video::SMaterial& Reset2DMaterial(irr::video::IVideoDriver* driver)
{
    irr::video::SMaterial& material = driver->getMaterial2D();
    // Clears whatever the last user left in the driver's own material, texture and type included,
    // so callers set both again afterwards.
    material = irr::video::SMaterial();
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.AntiAliasing = irr::video::EAAM_SIMPLE;
    material.ZBuffer = irr::video::ECFN_NEVER;
    for (irr::u32 i = 0; i < irr::video::MATERIAL_MAX_TEXTURES; ++i)
    {
        material.TextureLayer[i].TextureWrapU = irr::video::ETC_REPEAT;
        material.TextureLayer[i].TextureWrapV = irr::video::ETC_REPEAT;
    }
    return material;
}

} // namespace

QuadBatch::QuadBatch()
    : indices_(new u16[kCapacity * 6]), vertices_(new S3DVertex[kCapacity * 4])
{
    // Quad q owns vertices 4q to 4q + 3, so quad 2 gets indices 8, 9, 10, 11, 10, 9. The highest
    // index is 5999 * 4 + 3 = 23999; a larger capacity must still fit 16 bits.
    for (int32_t q = 0; q < kCapacity; ++q)
        for (int i = 0; i < 6; ++i)
            indices_[q * 6 + i] = static_cast<u16>(q * 4 + kScreenQuadIndices[i]);
    std::fill_n(vertices_.get(), kCapacity * 4, kZeroVertex);
}

QuadBatch::~QuadBatch() = default;

void QuadBatch::AddQuad(irr::video::IVideoDriver* driver, QuadBatch* batch, f32 angle,
                        irr::video::ITexture* texture, bool firstRequest, bool secondRequest,
                        const SColor* colours, const irr::core::recti& source, vector2df position,
                        vector2df centre, f32 scaleX, f32 scaleY)
{
    if (!batch)
        return;
    if (texture != batch->texture_)
    {
        // One draw call has one texture, so the quads of the old one go out first. Flush sets the
        // texture to null, which is why the new one is stored after it.
        if (batch->count_ > 0)
            Flush(driver, batch);
        batch->texture_ = texture;
    }
    batch->alphaChannel_ = true;
    // A single request puts the whole batch on the 2D material, quads queued earlier included.
    batch->firstRequest_ = batch->firstRequest_ || firstRequest;
    batch->secondRequest_ = batch->secondRequest_ || secondRequest;
    WriteQuad(&batch->vertices_[batch->count_ * 4], texture, source, position, centre, angle, scaleX, scaleY,
              colours);
    // The 5999th quad triggers the draw, so at most 5998 are queued on entry and the write above
    // stays inside the 6000 places.
    if (++batch->count_ > kFlushAfter)
        Flush(driver, batch);
}

void QuadBatch::AddImage(irr::video::IVideoDriver* driver, QuadBatch* batch, irr::video::ITexture* texture,
                         const irr::core::recti& destination, const irr::core::recti& source,
                         const SColor* colours)
{
    // A destination of 128 pixels over a source of 64 gives 2, which puts the far corner on the
    // destination's edge. The source needs a width and height other than zero, as both are
    // divisors.
    const f32 scaleX = f32(destination.getWidth()) / f32(source.getWidth());
    const f32 scaleY = f32(destination.getHeight()) / f32(source.getHeight());
    AddQuad(driver, batch, 0, texture, true, true, colours, source,
            vector2df(f32(destination.UpperLeftCorner.X), f32(destination.UpperLeftCorner.Y)), {0, 0}, scaleX,
            scaleY);
}

void QuadBatch::AddImageOneColour(irr::video::IVideoDriver* driver, QuadBatch* batch,
                                  irr::video::ITexture* texture, const irr::core::recti& destination,
                                  const irr::core::recti& source, SColor colour)
{
    // The array can be local because WriteQuad copies the colours into the vertices before the
    // call returns.
    const SColor colours[4] = {colour, colour, colour, colour};
    AddImage(driver, batch, texture, destination, source, colours);
}

void QuadBatch::Flush(irr::video::IVideoDriver* driver, QuadBatch* batch)
{
    if (!batch || batch->count_ == 0)
        return;
    const bool use2D = batch->firstRequest_ || batch->secondRequest_;
    irr::video::SMaterial plain;
    irr::video::SMaterial& material = use2D ? Reset2DMaterial(driver) : plain;
    if (!use2D)
    {
        plain.Lighting = false;
        plain.ZWriteEnable = false;
    }
    material.setTexture(0, batch->texture_);
    material.MaterialType =
        batch->alphaChannel_ ? irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL : irr::video::EMT_SOLID;

    const irr::u32 count = static_cast<irr::u32>(batch->count_);
    // The 2D mode is on only around this draw, so later drawing does not inherit it.
    if (use2D)
        driver->enableMaterial2D(true);
    driver->setMaterial(material);
    driver->draw2DVertexPrimitiveList(batch->vertices_.get(), count * 4, batch->indices_.get(), count * 2,
                                      irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                      irr::video::EIT_16BIT);
    if (use2D)
        driver->enableMaterial2D(false);

    // Only the queued part was written; the rest is still zero.
    std::fill_n(batch->vertices_.get(), count * 4, kZeroVertex);
    batch->count_ = 0;
    batch->alphaChannel_ = false;
    batch->firstRequest_ = false;
    batch->secondRequest_ = false;
    batch->texture_ = nullptr;
}

void Draw2DImageQuad(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
                     const irr::core::recti& destination, const irr::core::recti& source, const SColor* colours)
{
    const f32 scaleX = f32(destination.getWidth()) / f32(source.getWidth());
    const f32 scaleY = f32(destination.getHeight()) / f32(source.getHeight());
    Draw2DQuadVertices(driver, texture, source,
                       vector2df(f32(destination.UpperLeftCorner.X), f32(destination.UpperLeftCorner.Y)),
                       scaleX, scaleY, colours);
}

void Draw2DQuadVertices(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
                        const irr::core::recti& source, vector2df position, f32 scaleX, f32 scaleY,
                        const SColor* colours)
{
    S3DVertex vertices[4];
    WriteQuad(vertices, texture, source, position, {0, 0}, 0, scaleX, scaleY, colours);

    irr::video::SMaterial& material = Reset2DMaterial(driver);
    material.setTexture(0, texture);
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // Source alpha is the texture's times the vertex's: 0.5 and 0.5 give 0.25, so a quarter of the
    // quad's colour is added to three quarters of what is behind it.
    material.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X,
                                          irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);
    driver->enableMaterial2D(true);
    driver->setMaterial(material);
    driver->draw2DVertexPrimitiveList(vertices, 4, kScreenQuadIndices, 2, irr::video::EVT_STANDARD,
                                      irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
    driver->enableMaterial2D(false);
}

} // namespace rendering

// Textured screen quads queued by texture and drawn in one call per texture run: the 2D galaxy map draws
// thousands of small sprites a frame from a few textures. Quads are scaled, turned about a point and
// coloured per corner; positions are screen pixels. Main thread only.
#pragma once

#include <irrlicht.h>

#include <array>
#include <cstdint>
#include <memory>

namespace rendering
{

class QuadBatch
{
public:
    // Room for this many quads; the batch draws itself once one fewer are queued.
    static constexpr int32_t kCapacity = 6000;
    static constexpr int32_t kFlushAfter = 5998;

    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Queues one quad of the source rectangle (texture pixels) scaled from position and turned by angle
    // degrees about centre (clockwise on screen). Colours: four corners (top-left, top-right, bottom-left,
    // bottom-right) or null for opaque white. Either request flag draws with the driver's 2D material. A
    // quad of another texture draws what is queued first. A null batch is ignored.
    static void AddQuad(irr::video::IVideoDriver* driver, QuadBatch* batch, irr::f32 angle,
                        irr::video::ITexture* texture, bool firstRequest, bool secondRequest,
                        const irr::video::SColor* colours, const irr::core::recti& source,
                        irr::core::vector2df position, irr::core::vector2df centre, irr::f32 scaleX,
                        irr::f32 scaleY);
    // The source rectangle stretched over the destination rectangle, not turned.
    static void AddImage(irr::video::IVideoDriver* driver, QuadBatch* batch, irr::video::ITexture* texture,
                         const irr::core::recti& destination, const irr::core::recti& source,
                         const irr::video::SColor* colours);
    static void AddImageOneColour(irr::video::IVideoDriver* driver, QuadBatch* batch,
                                  irr::video::ITexture* texture, const irr::core::recti& destination,
                                  const irr::core::recti& source, irr::video::SColor colour);
    // Draws the queued quads in one call and empties the batch; nothing when it is empty or null.
    static void Flush(irr::video::IVideoDriver* driver, QuadBatch* batch);

    int32_t QueuedQuads() const { return count_; }

private:
    std::unique_ptr<irr::u16[]> indices_;
    std::unique_ptr<irr::video::S3DVertex[]> vertices_;
    int32_t count_ = 0;
    bool alphaChannel_ = false;
    bool firstRequest_ = false;
    bool secondRequest_ = false;
    // Not held: the caller keeps its textures for as long as it draws with them.
    irr::video::ITexture* texture_ = nullptr;
};

// Draws one textured quad at once with the driver's 2D material, blended by the alpha of texture and
// vertex colour. Colours as for QuadBatch::AddQuad.
void Draw2DImageQuad(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
                     const irr::core::recti& destination, const irr::core::recti& source,
                     const irr::video::SColor* colours);

// Builds the quad of Draw2DImageQuad, scaled from position, and draws it.
void Draw2DQuadVertices(irr::video::IVideoDriver* driver, irr::video::ITexture* texture,
                        const irr::core::recti& source, irr::core::vector2df position, irr::f32 scaleX,
                        irr::f32 scaleY, const irr::video::SColor* colours);

} // namespace rendering

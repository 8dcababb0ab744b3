// The primitives the skins draw with: plain and four-colour rectangles and stretched texture pieces. The
// default paints through the video driver; tests put a recorder in its place to see what a skin drew.
#pragma once

#include <SColor.h>
#include <rect.h>

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace qvgui
{

class ISkinPainter
{
public:
    virtual ~ISkinPainter() = default;
    virtual void fill(const irr::core::recti& rect, irr::video::SColor color,
                      const irr::core::recti* clip) = 0;
    // Four corners: upper left, upper right, lower left, lower right.
    virtual void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft,
                          irr::video::SColor upperRight, irr::video::SColor lowerLeft,
                          irr::video::SColor lowerRight, const irr::core::recti* clip) = 0;
    // The source part of the texture stretched over the destination, multiplied by the colour.
    virtual void image(irr::video::ITexture* texture, const irr::core::recti& destination,
                       const irr::core::recti& source, const irr::core::recti* clip,
                       irr::video::SColor color) = 0;
    // Pieces of one texture in order, each destination moved by the offset: what image() draws piece by piece.
    virtual void images(irr::video::ITexture* texture, const irr::core::recti* destinations,
                        const irr::core::recti* sources, irr::u32 count, irr::core::position2di offset,
                        const irr::core::recti* clip, irr::video::SColor color)
    {
        for (irr::u32 i = 0; i < count; ++i)
            image(texture, destinations[i] + offset, sources[i], clip, color);
    }
};

class DriverSkinPainter : public ISkinPainter
{
public:
    explicit DriverSkinPainter(irr::video::IVideoDriver* driver) : Driver(driver) {}
    void fill(const irr::core::recti& rect, irr::video::SColor color, const irr::core::recti* clip) override;
    void gradient(const irr::core::recti& rect, irr::video::SColor upperLeft, irr::video::SColor upperRight,
                  irr::video::SColor lowerLeft, irr::video::SColor lowerRight,
                  const irr::core::recti* clip) override;
    void image(irr::video::ITexture* texture, const irr::core::recti& destination,
               const irr::core::recti& source, const irr::core::recti* clip,
               irr::video::SColor color) override;
    // The corner colours are made once for all the pieces.
    void images(irr::video::ITexture* texture, const irr::core::recti* destinations,
                const irr::core::recti* sources, irr::u32 count, irr::core::position2di offset,
                const irr::core::recti* clip, irr::video::SColor color) override;

private:
    irr::video::IVideoDriver* Driver;
};

} // namespace qvgui

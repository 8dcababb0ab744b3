/*
 * Paints the skins' primitives by handing each one to the video driver as a 2D draw call. Fills
 * and gradients pass straight through, while the texture operations first spread their single
 * colour over the four corners the driver expects. The driver pointer is stored without taking a
 * reference, so the driver must outlive the painter.
 */
#include "gui/skin/qvgui_skin_painter.h"

#include <IVideoDriver.h>

namespace qvgui
{

void DriverSkinPainter::fill(const irr::core::recti& rect, irr::video::SColor color,
                             const irr::core::recti* clip)
{
    Driver->draw2DRectangle(color, rect, clip);
}

void DriverSkinPainter::gradient(const irr::core::recti& rect, irr::video::SColor upperLeft,
                                 irr::video::SColor upperRight, irr::video::SColor lowerLeft,
                                 irr::video::SColor lowerRight, const irr::core::recti* clip)
{
    Driver->draw2DRectangle(rect, upperLeft, upperRight, lowerLeft, lowerRight, clip);
}

void DriverSkinPainter::image(irr::video::ITexture* texture, const irr::core::recti& destination,
                              const irr::core::recti& source, const irr::core::recti* clip,
                              irr::video::SColor color)
{
    const irr::video::SColor corners[4] = {color, color, color, color};
    // The final true makes the driver use the texture's alpha channel, so transparent parts of a
    // skin piece let what lies beneath show.
    Driver->draw2DImage(texture, destination, source, clip, corners, true);
}

void DriverSkinPainter::images(irr::video::ITexture* texture, const irr::core::recti* destinations,
                               const irr::core::recti* sources, irr::u32 count, irr::core::position2di offset,
                               const irr::core::recti* clip, irr::video::SColor color)
{
    const irr::video::SColor corners[4] = {color, color, color, color};
    for (irr::u32 i = 0; i < count; ++i)
        Driver->draw2DImage(texture, destinations[i] + offset, sources[i], clip, corners, true);
}

} // namespace qvgui

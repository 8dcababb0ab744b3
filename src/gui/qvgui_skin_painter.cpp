/*
 * Passes the skins' flat fills and four-corner gradients on to the video driver's draw2DRectangle.
 * The driver takes the colour before the rectangle for a fill, but the rectangle before its four
 * colours for a gradient.
 */
#include "gui/qvgui_skin_painter.h"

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

} // namespace qvgui

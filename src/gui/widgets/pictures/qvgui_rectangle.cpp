/*
 * Draws a four-colour gradient over the element's absolute rectangle, cut to its clipping
 * rectangle, and saves and loads the corner colours as attributes. One index order, upper left,
 * upper right, lower left, lower right, is shared by the setter, the draw call and the attribute
 * names.
 */
#include "gui/widgets/pictures/qvgui_rectangle.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

namespace qvgui
{

namespace
{

// Entry i names Colors[i], so reordering one array alone would swap corners. The names are also
// the saved keys: renaming one cuts it off from layouts already written.
constexpr const c8* kCornerColorNames[4] = {"col_left_up", "col_right_up", "col_left_down", "col_right_down"};

} // namespace

void QVGUIRectangle::setColors(irr::video::SColor leftUp, irr::video::SColor rightUp,
                               irr::video::SColor leftDown, irr::video::SColor rightDown)
{
    Colors[0] = leftUp;
    Colors[1] = rightUp;
    Colors[2] = leftDown;
    Colors[3] = rightDown;
}

void QVGUIRectangle::draw()
{
    if (!IsVisible)
        return;
    irr::gui::IGUIEnvironment* engine = Services->getEngineEnvironment();
    // Without an engine environment or a driver nothing is drawn.
    if (irr::video::IVideoDriver* driver = engine ? engine->getVideoDriver() : nullptr)
        driver->draw2DRectangle(AbsoluteRect, Colors[0], Colors[1], Colors[2], Colors[3],
                                &AbsoluteClippingRect);
}

void QVGUIRectangle::serializeAttributes(irr::io::IAttributes* out,
                                         irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    for (int i = 0; i < 4; ++i)
        out->addColor(kCornerColorNames[i], Colors[i]);
}

void QVGUIRectangle::deserializeAttributes(irr::io::IAttributes* in,
                                           irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    for (int i = 0; i < 4; ++i)
        Colors[i] = in->getAttributeAsColor(kCornerColorNames[i]);
}

} // namespace qvgui

/*
 * Paints a raised pane over the whole element and, when there is a picture, a sunken frame with
 * the picture on top, all under the element's tint and clipping rectangle.
 */
#include "gui/widgets/panes/qvgui_picture_pane.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/widgets/qvgui_tint.h"

#include <ITexture.h>
#include <IVideoDriver.h>

namespace qvgui
{

void drawPicturePane(QVGUIElement& element, IQVGUISkin& skin, irr::video::IVideoDriver* driver,
                     irr::video::ITexture* picture, const irr::core::recti& frame, const irr::core::recti& place)
{
    const irr::core::recti& area = element.getAbsolutePosition();
    const irr::core::recti& clip = element.getAbsoluteClippingRect();
    const irr::video::SColorf& tint = element.getTint();
    skin.draw3DButtonPaneStandard(&element, area, &clip, tint);
    if (!picture)
        return;
    // The frame and place rectangles are relative to the element, so its corner is added to get
    // screen positions.
    const irr::core::position2di origin = area.UpperLeftCorner;
    skin.draw3DSunkenPane(&element, skin.getColor(irr::gui::EGDC_3D_HIGH_LIGHT), false, true, frame + origin, &clip,
                          tint);
    if (!driver)
        return;
    // The source is the whole picture, so it is stretched if place has another size. The four
    // equal corner colours tint it evenly.
    const irr::core::dimension2du size = picture->getOriginalSize();
    const irr::video::SColor color = applyTint(irr::video::SColor(255, 255, 255, 255), tint);
    const irr::video::SColor colors[4] = {color, color, color, color};
    driver->draw2DImage(picture, place + origin,
                        irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)),
                        &clip, colors, true);
}

} // namespace qvgui

/*
 * Places itself once, at construction, under the strips already at the parent's top, and
 * afterwards keeps only its left and right edges tied to the parent. Buttons come from addButton,
 * which advances ButtonX so that each one lands to the right of the last. Nothing moves ButtonX
 * back, so removing a button leaves its space empty.
 */
#include "gui/widgets/menus/qvgui_tool_bar.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/widgets/qvgui_button.h"

#include <IGUIFont.h>
#include <ITexture.h>

namespace qvgui
{

using irr::core::recti;

namespace
{

// Without a skin the bar still needs a height.
constexpr s32 kHeightWithoutSkin = 20;

} // namespace

QVGUIToolBar::QVGUIToolBar(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                           const recti& rectangle)
    : IQVGUIToolBar(environment, parent, id, rectangle)
{
    s32 width = 100;
    s32 y = 0;
    if (Parent)
    {
        width = Parent->getAbsolutePosition().getWidth();
        // Below every full-width strip that starts at the parent's top.
        const irr::core::array<IGUIElement*>& children = Parent->getChildren();
        // Children are taken in list order, and y moves down as strips match: strips at 0 to 24
        // and 24 to 50 take it to 24 and then to 50.
        for (u32 i = 0; i < children.size(); ++i)
        {
            const recti area = children[i]->getAbsolutePosition();
            if (area.UpperLeftCorner.X == 0 && area.UpperLeftCorner.Y <= y &&
                area.LowerRightCorner.X == width)
                y = area.LowerRightCorner.Y;
        }
    }
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kImageSkinType);
    const s32 height = skin ? skin->getSize(irr::gui::EGDS_MENU_HEIGHT) : kHeightWithoutSkin;
    setRelativePosition(recti(0, y, width, y + height));
}

void QVGUIToolBar::updateAbsolutePosition()
{
    // Both edges are written before the base call, which works out the absolute rectangle from
    // them. Without a parent they stay as they were.
    if (Parent)
    {
        DesiredRect.UpperLeftCorner.X = 0;
        DesiredRect.LowerRightCorner.X = Parent->getAbsolutePosition().getWidth();
    }
    QVGUIElement::updateAbsolutePosition();
}

QVGUIButton* QVGUIToolBar::addButton(s32 id, const stringw& text, const stringw& tooltip,
                                     irr::video::ITexture* image, irr::video::ITexture* pressedImage,
                                     bool isPushButton, bool useAlphaChannel)
{
    // With ButtonX at its initial 5 and a 16 by 16 image, the button spans X 8 to 32 and Y 2 to
    // 24, ButtonX becomes 32, and the next button starts at 35.
    ButtonX += 3;
    const s32 x = ButtonX;
    irr::core::dimension2di size(0, 0);
    if (image)
        size = irr::core::dimension2di(image->getOriginalSize());
    else if (irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType))
    {
        // A caption-only button is sized like an image of its caption's size.
        if (irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_DEFAULT))
            size = irr::core::dimension2di(font->getDimension(text.c_str()));
    }
    const recti place(x, 2, x + size.Width + 8, size.Height + 8);
    ButtonX = x + size.Width + 8;

    auto* button = new QVGUIButton(Services, this, id, false, place);
    // Gives up the creation reference; the button lives on through the one its parent holds, so
    // the caller receives a pointer it does not own.
    button->drop();
    button->setText(text.c_str());
    button->setToolTipText(tooltip);
    if (image)
        button->setImage(image);
    if (pressedImage)
        button->setPressedImage(pressedImage);
    if (isPushButton)
        button->setIsPushButton(true);
    if (useAlphaChannel)
        button->setUseAlphaChannel(true);
    return button;
}

bool QVGUIToolBar::OnEvent(const irr::SEvent& event)
{
    if (isEnabled() && event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN &&
        AbsoluteClippingRect.isPointInside({event.MouseInput.X, event.MouseInput.Y}))
        return true;
    return QVGUIElement::OnEvent(event);
}

void QVGUIToolBar::draw()
{
    if (!IsVisible)
        return;
    if (auto* skin = Services->getToolkitSkinOfType(kImageSkinType))
        skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect, getTint());
}

} // namespace qvgui

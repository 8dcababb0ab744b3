/*
 * Shows a clickable text that changes colour under the mouse and opens its address on a left
 * press. OnEvent sorts events by type: hover and leave events set the override colour which the
 * constructor enabled, presses inside the rectangle are handled here, and other mouse events go on
 * to the static text.
 */
#include "gui/widgets/pictures/qvgui_hyperlink.h"

#include "gui/skin/qvgui_skin.h"
#include "net/http/open_url.h"

#include <IGUISkin.h>

namespace qvgui
{

namespace
{

constexpr s32 kMediumBoldFont = 9;

} // namespace

QVGUIHyperlink::QVGUIHyperlink(QVGUIEnvironment* environment, IGUIElement* parent, s32 /*id*/,
                               const irr::core::recti& rectangle, const stringw& text, const char* url)
    : QVGUIStaticText(text, false, environment, parent, -1, rectangle, false), Url(url ? url : "")
{
    setFont(kMediumBoldFont);
    enableOverrideColor(true);
    setCursor(kHighlightedArrowCursor);
}

bool QVGUIHyperlink::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        // Events from child elements can arrive here too, so the caller is checked before the
        // colour changes.
        if (event.GUIEvent.Caller == this)
        {
            // The product skin's colours, also while the image skin is active.
            irr::gui::IGUISkin* skin = Services->getSkinOfType(kQuorvaneSkinType);
            if (skin && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_HOVERED)
                setOverrideColor(skin->getColor(irr::gui::EGDC_HIGH_LIGHT));
            else if (skin && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_LEFT)
                setOverrideColor(skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
        }
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN &&
            AbsoluteRect.isPointInside({event.MouseInput.X, event.MouseInput.Y}))
        {
            // With an empty address a press opens nothing but is still consumed.
            if (!Url.empty())
                OpenUrl(Url);
            return true;
        }
        return QVGUIStaticText::OnEvent(event);
    }
    return QVGUIElement::OnEvent(event);
}

} // namespace qvgui

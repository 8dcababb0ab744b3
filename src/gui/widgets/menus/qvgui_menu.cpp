/*
 * Lays a context menu's items out as one row across the parent's width and hangs their sub-menus
 * below it. recalculateSize stores each item's horizontal offset in PosY, and the item rectangles
 * used for drawing read it from there, so the layout has to be current first. Presses and mouse
 * moves go through the inherited highlight, with the SubMenus map telling whether one is open.
 * Losing the focus to an element outside the bar closes the sub-menus and clears the highlight.
 */
#include "gui/widgets/menus/qvgui_menu.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_tint.h"

#include <IGUIFont.h>

namespace qvgui
{

using irr::core::position2di;
using irr::core::recti;

namespace
{

recti parentSize(irr::gui::IGUIEnvironment* environment, IGUIElement* parent)
{
    IGUIElement* owner = parent ? parent : environment->getRootGUIElement();
    const recti area = owner->getAbsolutePosition();
    return recti(0, 0, area.getWidth(), area.getHeight());
}

} // namespace

QVGUIMenu::QVGUIMenu(QVGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : QVGUIContextMenu(environment, parent, id, parentSize(environment, parent), false, true)
{
    Type = static_cast<irr::gui::EGUI_ELEMENT_TYPE>(kMenuBarType);
    NoClip = false;
    // The base constructor cannot reach this class's overrides, so the bar's own position and
    // layout are worked out here.
    updateAbsolutePosition();
    recalculateSize();
}

bool QVGUIMenu::hasOpenSubMenu() const
{
    for (const auto& [key, menu] : SubMenus)
        if (menu && menu->isVisible())
            return true;
    return false;
}

void QVGUIMenu::closeAllSubMenus()
{
    for (const auto& [key, menu] : SubMenus)
        if (menu && menu->isVisible())
            menu->setVisible(false);
}

void QVGUIMenu::updateAbsolutePosition()
{
    // The width is written before the base call so that the absolute rectangle is computed from
    // it; the bar thus follows a parent that changes size.
    if (Parent)
        DesiredRect.LowerRightCorner.X = Parent->getAbsolutePosition().getWidth();
    QVGUIContextMenu::updateAbsolutePosition();
}

void QVGUIMenu::recalculateSize()
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_MENU);
    if (!font)
    {
        if (Parent)
            setRelativePosition(recti(0, 0, Parent->getAbsolutePosition().LowerRightCorner.X,
                                      skin->getSize(irr::gui::EGDS_MENU_HEIGHT)));
        return;
    }
    const s32 height = static_cast<s32>(font->getDimension(L"A").Height) + 5;
    s32 x = 0;
    // Each item is its text width plus 20 and starts where the one before ended: texts 30 and 40
    // wide give widths 50 and 60 at offsets 0 and 50. A separator has no width, so it shifts
    // nothing.
    for (SItem& item : Items)
    {
        if (item.IsSeparator)
            item.Dim = irr::core::dimension2di(0, height);
        else
        {
            item.Dim = irr::core::dimension2di(font->getDimension(item.Text.c_str()));
            item.Dim.Width += 20;
        }
        item.PosY = x;
        x += item.Dim.Width;
    }
    const s32 width = Parent ? Parent->getAbsolutePosition().getWidth() : x;
    setRelativePosition(recti(0, 0, width, height));
    // Runs after the loop above because a sub-menu's left edge is its item's finished offset; its
    // top is the bar's height.
    for (const SItem& item : Items)
        if (QVGUIContextMenu* menu = findSubMenu(item.Data))
        {
            const s32 w = menu->getAbsolutePosition().getWidth();
            const s32 h = menu->getAbsolutePosition().getHeight();
            placeSubMenu(menu, recti(item.PosY, height, item.PosY + w - 5, height + h));
        }
}

// PosY counts along the row here, while top and bottom stay the bar's own. For a bar starting at X
// 100, an item with offset 50 and width 60 spans 150 to 210.
recti QVGUIMenu::getHRect(const SItem& item, const recti& absolute) const
{
    recti rect = absolute;
    rect.UpperLeftCorner.X += item.PosY;
    rect.LowerRightCorner.X = rect.UpperLeftCorner.X + item.Dim.Width;
    return rect;
}

recti QVGUIMenu::getRect(const SItem& item, const recti& absolute) const
{
    return getHRect(item, absolute);
}

void QVGUIMenu::draw()
{
    irr::gui::IGUIFont* font = nullptr;
    IQVGUISkin* skin = skinForDrawing(font);
    if (!skin)
        return;
    const irr::video::SColorf& tint = getTint();
    skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect, tint);
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        const SItem& item = Items[i];
        if (item.IsSeparator)
            continue;
        const recti r = getRect(item, AbsoluteRect);
        const bool highlighted = static_cast<s32>(i) == HighLighted;
        if (highlighted && item.Enabled)
            skin->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW), true, true, r,
                                   &AbsoluteClippingRect, tint);
        const irr::gui::EGUI_DEFAULT_COLOR colour = textColour(item, highlighted);
        if (font)
            font->draw(item.Text, r, applyTint(skin->getColor(colour), tint), true, true,
                       &AbsoluteClippingRect);
    }
}

void QVGUIMenu::setVisible(bool visible)
{
    ChangeTime = static_cast<irr::u64>(GameClock);
    // Open sub-menus are closed whether the bar is being shown or hidden. The next call skips
    // QVGUIContextMenu's setVisible and goes straight to the element's.
    closeAllSubMenus();
    QVGUIElement::setVisible(visible);
}

// What the bar does not handle goes to the element's handling: the pop-up menu's would close or remove the
// bar at a release or a focus loss, and would choose its top-level items.
bool QVGUIMenu::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
        // Focus that moves to a child of the bar is not a loss, otherwise pressing inside that
        // child would close the sub-menus.
        if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && gui.Caller == this &&
            !(gui.Element && (gui.Element == this || isMyChild(gui.Element))))
        {
            closeAllSubMenus();
            HighLighted = -1;
        }
        else if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUSED && gui.Caller == this && Parent)
            Parent->bringToFront(this);
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const position2di point(event.MouseInput.X, event.MouseInput.Y);
        if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
        {
            if (!Environment->hasFocus(this))
            {
                Environment->setFocus(this);
                if (Parent)
                    Parent->bringToFront(this);
            }
            // Read before highlight, which may itself open a sub-menu. If one was open beforehand,
            // a press on the bar ends with all of them closed; if none was, whatever highlight
            // opens stays.
            bool close = hasOpenSubMenu();
            if (!AbsoluteClippingRect.isPointInside(point))
            {
                close = false;
                const u32 answer = sendClick(point);
                if ((answer == 0 || answer == 1) && Environment->hasFocus(this))
                    Environment->removeFocus(this);
            }
            highlight(point, true);
            if (close)
                closeAllSubMenus();
            return true;
        }
        if (event.MouseInput.Event == irr::EMIE_MOUSE_MOVED)
        {
            // Moving the pointer opens sub-menus only once one is already open; before that it
            // just moves the highlight, and without the focus it changes nothing.
            if (Environment->hasFocus(this))
                highlight(point, hasOpenSubMenu());
            return true;
        }
    }
    return QVGUIElement::OnEvent(event);
}

} // namespace qvgui

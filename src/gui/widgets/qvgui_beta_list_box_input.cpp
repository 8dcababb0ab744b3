// The token list box's drawing and input: items of several lines with icons and per-token colours, links,
// mouse selection in the three modes, keyboard navigation, type-ahead, the wheel and the scroll bar fades.
#include "gui/widgets/qvgui_beta_list_box.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/widgets/qvgui_list_keys.h"

#include <IGUIFont.h>
#include <IGUISpriteBank.h>

#include <algorithm>

namespace qvgui::beta
{

namespace
{

using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

// How near the pointer must come to the scroll bar to fade it in.
constexpr s32 kNearBarX = 30;
constexpr s32 kNearBarY = 20;
constexpr s32 kNearBarFadeMs = 200;
constexpr s32 kLeaveFadeDelayMs = 250;
constexpr s32 kLinkBrighten = 0x22;

// Each channel, alpha included, goes up by 0x22 (34) and stops at 255. Without the cap 240 would
// become 274, which no longer fits the eight bits SColor keeps per channel.
SColor brightened(SColor color)
{
    auto up = [](u32 channel) { return std::min<u32>(channel + kLinkBrighten, 255); };
    return SColor(up(color.getAlpha()), up(color.getRed()), up(color.getGreen()), up(color.getBlue()));
}

} // namespace

// --- drawing
// ------------------------------------------------------------------------------------------------

void QVGUIListBox::draw()
{
    if (!IsVisible)
        return;
    recalculate(false);
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (!skin)
        return;
    auto* tinted = dynamic_cast<IQVGUISkin*>(skin);
    const recti& r = AbsoluteRect;
    const s32 s = skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE);
    const bool barShown = ScrollBar->isVisible();

    // Items stay one pixel inside the left, top and bottom edges. When the bar is shown, a long
    // line is cut off beside it instead of running under it.
    recti clip(r.UpperLeftCorner.X + 1, r.UpperLeftCorner.Y + 1, r.LowerRightCorner.X,
               r.LowerRightCorner.Y - 1);
    if (barShown)
        clip.LowerRightCorner.X = r.LowerRightCorner.X - s;
    clip.clipAgainst(AbsoluteClippingRect);

    if (DrawBorder || DrawBack)
    {
        const SColor back =
            UseBackgroundColor ? BackgroundColor : skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT);
        if (DrawBack && !DrawBorder)
        {
            if (tinted)
                tinted->draw2DRectangle(this, back, r, nullptr, Tint);
            else
                skin->draw2DRectangle(this, applyTint(back, Tint), r, nullptr);
        }
        else if (tinted)
        {
            tinted->draw3DSunkenPane(this, back, true, DrawBack, r, nullptr, Tint);
        }
        else
        {
            skin->draw3DSunkenPane(this, applyTint(back, Tint), true, DrawBack, r, nullptr);
        }
    }

    const s32 x1 = r.UpperLeftCorner.X + 1;
    const s32 x2 = barShown ? r.LowerRightCorner.X - s : r.LowerRightCorner.X;
    // Screen Y of the first item, which lies above the list once it is scrolled. With the list at
    // Y 100, a border and a scroll position of 30 it is 100 + 1 - 30 = 71, and each item then adds
    // its lines times ItemHeight.
    s32 top = r.UpperLeftCorner.Y + (DrawBorder ? 1 : 0) - ScrollBar->getPos();
    const u32 now = static_cast<u32>(GameClock);
    const SColor highlight = skin->getColor(irr::gui::EGDC_HIGH_LIGHT);
    for (s32 i = 0; i < static_cast<s32>(Items.size()); ++i)
    {
        Item& item = Items[i];
        const s32 lines = static_cast<s32>(item.lines.size());
        // An item wholly out of view costs nothing but hiding its tokens once.
        const s32 itemBottom = top + lines * ItemHeight;
        if (itemBottom < r.UpperLeftCorner.Y || top > r.LowerRightCorner.Y)
        {
            // Hiding is needed for input as well: token.rect keeps the place of the last draw, so
            // a link scrolled out of view could still count as hovered, and runLinkHandler passes
            // it over only because visible is false.
            if (item.shown)
                for (TokenLine& line : item.lines)
                    for (QVGUITextToken& token : line)
                        token.visible = false;
            item.shown = false;
            top = itemBottom;
            continue;
        }
        item.shown = true;
        const bool highlighted = SelectionModeValue == MultiSelection ? item.marked : i == Selected;
        if (IconBank && item.icon >= 0)
        {
            const s32 kind = highlighted ? irr::gui::EGUI_LBC_ICON_HIGHLIGHT : irr::gui::EGUI_LBC_ICON;
            const SColor color = applyTint(item.overrideColors[kind].use ? item.overrideColors[kind].color
                                                                         : getItemDefaultColor(kind),
                                           Tint);
            // A highlighted icon's animation runs from the moment of selection and, as it does not
            // loop, ends on its last frame. An item that is neither highlighted nor Selected gets
            // 0 for both times, so no time passes and it stays on its first frame.
            const u32 start = highlighted ? static_cast<u32>(SelectTime) : 0;
            const u32 current = highlighted || i == Selected ? now : 0;
            IconBank->draw2DSprite(static_cast<u32>(item.icon),
                                   position2di(x1 + 3 + ItemsIconWidth / 2, top + ItemHeight / 2), &clip,
                                   color, start, current, false, true);
        }
        const s32 textKind = highlighted ? irr::gui::EGUI_LBC_TEXT_HIGHLIGHT : irr::gui::EGUI_LBC_TEXT;
        const SColor itemColor = item.overrideColors[textKind].use ? item.overrideColors[textKind].color
                                                                   : getItemDefaultColor(textKind);
        for (s32 j = 0; j < lines; ++j)
        {
            const s32 y = top + ItemHeight * j;
            const s32 bottom = y + ItemHeight;
            if (bottom < r.UpperLeftCorner.Y || y > r.LowerRightCorner.Y)
            {
                for (QVGUITextToken& token : item.lines[j])
                    token.visible = false;
                continue;
            }
            // Each line fills its own band: the highlight is translucent, and a band from the item's top
            // would cover the lines drawn before it again.
            if (highlighted)
            {
                const recti band(x1, y, x2, bottom);
                if (tinted)
                    tinted->draw2DRectangle(this, highlight, band, &clip, Tint);
                else
                    skin->draw2DRectangle(this, applyTint(highlight, Tint), band, &clip);
            }
            if (!ListFont)
                continue;
            s32 x = x1 + 6 + ItemsIconWidth;
            for (QVGUITextToken& token : item.lines[j])
            {
                token.visible = true;
                SColor color = item.useItemColor ? itemColor : token.color;
                if (token.hovered && (token.onLeftClick || token.onRightClick))
                    color = brightened(color);
                const irr::core::dimension2du size = ListFont->getDimension(token.text.c_str());
                ListFont->draw(
                    token.text,
                    recti(x, y, x + static_cast<s32>(size.Width), y + static_cast<s32>(size.Height)), color,
                    false, false, &clip);
                // This is the area onMouseInput tests when the pointer moves, so links react where
                // they were last drawn. Tokens follow each other without a gap: one at x 10 that
                // is 40 wide puts the next at 50.
                token.rect = recti(x, y, x + static_cast<s32>(size.Width), y + static_cast<s32>(size.Height));
                x += static_cast<s32>(size.Width);
            }
        }
        top += lines * ItemHeight;
    }
}

// --- input
// ---------------------------------------------------------------------------------------------------

bool QVGUIListBox::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

bool QVGUIListBox::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    switch (gui.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        // The engine names the element losing the focus as the caller.
        if (gui.Caller == this)
        {
            if (!ScrollbarAlwaysVisible)
                fadeScrollBar(false, 0, 0);
            // A drag cut short by losing the focus must not go on: with Selecting still set, a
            // plain move over the list would select items.
            Selecting = false;
        }
        break;
    case irr::gui::EGET_ELEMENT_LEFT:
        MouseDown = false;
        if (gui.Element == this && !ScrollbarAlwaysVisible && !ScrollBar->isDragging())
            fadeScrollBar(false, kDefaultFadeMs, kLeaveFadeDelayMs);
        break;
    case irr::gui::EGET_SCROLL_BAR_CHANGED:
        if (gui.Caller == ScrollBar)
            return true;
        break;
    case EGET_ELEMENT_MOUSE_PAUSED:
        if (gui.Element == this && !ScrollbarAlwaysVisible && ScrollBar->getMax() > 0 &&
            !MouseDown)
            fadeScrollBar(true, kDefaultFadeMs, 0);
        break;
    default:
        break;
    }
    return false;
}

// Runs the first handler found for this button and tells whether one ran. The hovered flags come
// from the last mouse move and the visible flags from the last draw; both are tested because a
// hidden token can keep hovered.
bool QVGUIListBox::runLinkHandler(bool left)
{
    for (Item& item : Items)
        for (TokenLine& line : item.lines)
            for (QVGUITextToken& token : line)
            {
                const QVGUITextToken::ClickHandler& handler = left ? token.onLeftClick : token.onRightClick;
                if (token.hovered && token.visible && handler)
                {
                    // The handler may change the list; it runs on its own copy.
                    const QVGUITextToken clicked = token;
                    handler(clicked);
                    return true;
                }
            }
    return false;
}

bool QVGUIListBox::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    const position2di point(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
        // Links come first. A press used by a link does not set Selecting, so the release that
        // follows is not taken as a click on the item under it.
        if (runLinkHandler(mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN))
            return true;
        MouseDown = true;
        if (!ScrollbarAlwaysVisible)
            fadeScrollBar(false, 0, 0);
        if (SelectionModeValue == NotSelectable)
            return false;
        Selecting = true;
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
    case irr::EMIE_RMOUSE_LEFT_UP:
        return onRelease(mouse);
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
    {
        if (Parent)
        {
            irr::SEvent event;
            event.EventType = irr::EET_GUI_EVENT;
            event.GUIEvent.Caller = this;
            event.GUIEvent.Element = nullptr;
            event.GUIEvent.EventType = EGET_ELEMENT_DOUBLE_CLICKED;
            Parent->OnEvent(event);
        }
        // The double click settles the selection itself, with its own event type, so that
        // selectNew can emit the double-click signal. onRelease clears Selecting, so the button's
        // release afterwards selects nothing a second time.
        return onRelease(mouse);
    }
    case irr::EMIE_MOUSE_MOVED:
    {
        for (Item& item : Items)
            for (TokenLine& line : item.lines)
                for (QVGUITextToken& token : line)
                    token.hovered = token.rect.isPointInside(point);
        if (!ScrollbarAlwaysVisible && ScrollBar->getMax() > 0)
        {
            // The bar's area grown by 30 to each side and by 20 up and down: a bar at (190, 0) to
            // (200, 100) reacts within (160, -20) to (230, 120).
            recti near = ScrollBar->getAbsoluteClippingRect();
            near.UpperLeftCorner -= position2di(kNearBarX, kNearBarY);
            near.LowerRightCorner += position2di(kNearBarX, kNearBarY);
            // A fade in that runs already is not started again on every move.
            if (near.isPointInside(point) && !FadingIn)
                fadeScrollBar(true, kNearBarFadeMs, 0);
        }
        // Either a drag or, in single selection with MoveOverSelect, mere hovering selects. The
        // call is quiet: the signals go out on each such move, but selectNew sends the parent
        // nothing until the release.
        if ((Selecting || (MoveOverSelect && SelectionModeValue == SingleSelection)) &&
            AbsoluteClippingRect.isPointInside(point))
        {
            selectNew(mouse.Y, true, mouse.Shift, mouse.Control, mouse.Event);
            return true;
        }
        return false;
    }
    case irr::EMIE_MOUSE_WHEEL:
        if (ScrollBar->getMax() > 0)
        {
            if (!ScrollbarAlwaysVisible)
                fadeScrollBar(true, 0, 0);
            ScrollBar->setPos(ScrollBar->getPos() - static_cast<s32>(mouse.Wheel) * 10);
        }
        return true;
    default:
        return false;
    }
}

// Ends a selection only if a press began it. A release outside the visible part of the list
// selects nothing, but still returns true since it belongs to that press.
bool QVGUIListBox::onRelease(const irr::SEvent::SMouseInput& mouse)
{
    MouseDown = false;
    if (SelectionModeValue == NotSelectable || !Selecting)
        return false;
    Selecting = false;
    if (AbsoluteClippingRect.isPointInside(position2di(mouse.X, mouse.Y)))
        selectNew(mouse.Y, false, mouse.Shift, mouse.Control, mouse.Event);
    return true;
}

s32 QVGUIListBox::emitIndex(TextSignal& signal, s32 index)
{
    signal.emit(stringw(index));
    return index;
}

void QVGUIListBox::reportOld(s32 old)
{
    if (!validIndex(old))
        return;
    item_last_selected_text.emit(fullText(Items[old]));
    emitIndex(item_last_selected_index, old);
}

void QVGUIListBox::reportNew(bool doubleClick)
{
    if (!validIndex(Selected))
        return;
    item_selected_text.emit(fullText(Items[Selected]));
    emitIndex(doubleClick ? item_double_clicked_index : item_selected_index, Selected);
}

void QVGUIListBox::selectNew(s32 y, bool quiet, bool shift, bool control, irr::EMOUSE_INPUT_EVENT event)
{
    if (SelectionModeValue == NotSelectable)
        return;
    const s32 old = Selected;
    const std::uint64_t now = static_cast<std::uint64_t>(GameClock);
    const s32 count = static_cast<s32>(Items.size());
    if (ItemHeight != 0)
    {
        // Y counted from the top of the whole scrolled content. With the list at 100, the bar at
        // 30 and y at 121 it is 50; with ItemHeight 20 and items of two lines and one line the
        // bottoms are 40 and 60, so the second item, index 1, is hit.
        const s32 c = y - 1 + ScrollBar->getPos() - AbsoluteRect.UpperLeftCorner.Y;
        s32 bottom = 0;
        // The value count stands for a point below the last item. It is no valid index, so such a
        // click leaves the marks alone in multi selection, and the clamp further down turns it
        // into the last item.
        Selected = count;
        for (s32 i = 0; i < count; ++i)
        {
            bottom += static_cast<s32>(Items[i].lines.size()) * ItemHeight;
            if (bottom > c)
            {
                Selected = i;
                break;
            }
        }
    }
    if (SelectionModeValue == MultiSelection && validIndex(Selected))
    {
        if (shift)
        {
            clearMarks();
            const s32 low = std::max(std::min(old, Selected), 0);
            const s32 high = std::min(std::max(old, Selected), count - 1);
            for (s32 i = low; i <= high; ++i)
                Items[i].marked = true;
            // The old item stays the anchor for the next shift click: from 2, a click on 5 marks 2
            // to 5, and one on 0 after it marks 0 to 2.
            Selected = old;
        }
        else if (control)
        {
            Items[Selected].marked = !Items[Selected].marked;
        }
        else
        {
            clearMarks();
            Items[Selected].marked = true;
        }
    }
    // Only an empty list leaves -1 here: there count is 0 and both branches give -1.
    if (Selected < 0)
        Selected = count > 0 ? 0 : -1;
    else if (Selected >= count)
        Selected = count - 1;

    ensureItemVisible(Selected);
    selection_changed.emit();
    reportOld(old);
    reportNew(event == irr::EMIE_LMOUSE_DOUBLE_CLICK);
    SelectTime = now;
    // In multi selection a click can change marks while Selected stays the same, as a control
    // click on the current item does, so it is always reported as a change.
    if (!quiet)
        notifyParent(Selected != old || SelectionModeValue == MultiSelection
                         ? irr::gui::EGET_LISTBOX_CHANGED
                         : irr::gui::EGET_LISTBOX_SELECTED_AGAIN);
}

bool QVGUIListBox::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    const s32 count = static_cast<s32>(Items.size());
    // Activation happens on the key's release and comes before the mode test, so it works in each
    // selection mode. The signals need a valid item, the message to the parent does not.
    if (!key.PressedDown && (key.Key == irr::KEY_RETURN || key.Key == irr::KEY_SPACE))
    {
        notifyParent(irr::gui::EGET_LISTBOX_SELECTED_AGAIN);
        if (validIndex(Selected))
        {
            item_selected_text.emit(fullText(Items[Selected]));
            emitIndex(item_selected_index, Selected);
        }
        return true;
    }
    if (!key.PressedDown || SelectionModeValue != SingleSelection)
        return false;

    const s32 old = Selected;
    // The last argument is the number of whole rows that fit: a height of 200 with rows of 18
    // gives 11. An ItemHeight of 0 passes 0 instead of dividing by it.
    const KeyMove move =
        navigationMove(key.Key, Selected, count, ItemHeight > 0 ? AbsoluteRect.getHeight() / ItemHeight : 0);
    if (move.kind == KeyMove::NotNavigation)
        return key.Char != 0 && typeAhead(key.Char);
    if (move.kind == KeyMove::Stays)
        return true;
    s32 target = move.target;
    if (target >= count)
        target = count - 1;
    else if (target < 0)
        target = 0;
    Selected = target;
    ensureItemVisible(Selected);
    // While a drag runs or MoveOverSelect is on, the keys move the selection without a message or
    // signal from here. Unlike in selectNew, the parent is told before the signals go out.
    if (Selected != old && Parent && !Selecting && !MoveOverSelect)
    {
        notifyParent(irr::gui::EGET_LISTBOX_CHANGED);
        selection_changed.emit();
        reportOld(old);
        reportNew(false);
    }
    return true;
}

// Finds the next item starting with the typed prefix, ignoring case: first below the current one,
// then from the top down to it. Without a match the selection stays, but the character still
// counts as handled.
bool QVGUIListBox::typeAhead(wchar_t character)
{
    const stringw& prefix = TypeAhead.type(character, static_cast<std::uint64_t>(GameClock));
    // A longer prefix that still fits the current item keeps it, so typing on does not jump away.
    // A single letter skips this test and moves on: with apple and avocado in the list and apple
    // selected, an a picks avocado.
    if (validIndex(Selected) && prefix.size() > 1 &&
        startsWithIgnoringCase(fullText(Items[Selected]), prefix))
        return true;
    auto choose = [&](s32 match)
    {
        const s32 old = Selected;
        // The parent and the old item are reported before setSelected, so a listener that looks at
        // the selection at this point still finds the former item; the new one is reported after
        // the change.
        if (Parent && match != Selected && !Selecting && !MoveOverSelect)
        {
            notifyParent(irr::gui::EGET_LISTBOX_CHANGED);
            selection_changed.emit();
            reportOld(old);
        }
        setSelected(match);
        reportNew(false);
    };
    const s32 count = static_cast<s32>(Items.size());
    for (s32 i = Selected + 1; i < count; ++i)
        if (startsWithIgnoringCase(fullText(Items[i]), prefix))
        {
            choose(i);
            return true;
        }
    for (s32 i = 0; Selected >= 0 && i <= Selected && i < count; ++i)
        if (startsWithIgnoringCase(fullText(Items[i]), prefix))
        {
            choose(i);
            return true;
        }
    return true;
}

} // namespace qvgui::beta

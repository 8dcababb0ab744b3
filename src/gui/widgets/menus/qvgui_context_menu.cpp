/*
 * Runs a pop-up menu whose rows may open further menus. Rows live in Items; sub-menus live in a
 * map keyed by text, and a row finds its menu through its Data, so changing the data changes the
 * menu it opens. Layout gives rows their positions, which highlighting and drawing then read.
 * Mouse moves set the highlighted row, a release chooses that row and emits the signals, and the
 * loss of the focus closes the menu as CloseHandling says. Open sub-menus are asked first at each
 * step of highlighting and clicking.
 */
#include "gui/widgets/menus/qvgui_context_menu.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUIFont.h>
#include <IGUISpriteBank.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace qvgui
{

using irr::core::position2di;
using irr::core::recti;

namespace
{

// One connector per slot name serves all menus. The constructor hands their addresses to the
// binding registry, so they live at file scope, where they outlast the menu that registered them.
popupC popupConnector;
setItemEnabledC setItemEnabledConnector;
setItemVisibleC setItemVisibleConnector;
setItemCheckedC setItemCheckedConnector;

std::wstring keyOf(const stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}

// A slot text "index|flag": the index read by a wide input stream (unreadable: 0), the flag true only for
// "true". False when the text has fewer than two pieces.
bool readIndexAndFlag(const stringw& text, u32& index, bool& flag)
{
    const std::vector<stringw> pieces = splitPieces(text, L'|');
    if (pieces.size() < 2)
        return false;
    // The value is read wider than the index so that out-of-range numbers can be told apart:
    // "3|true" gives 3, while "-1|true" and "5000000000|true" give 0xffffffff, which the item
    // setters ignore as past the end. A number too long even for long long fails the read and
    // counts as 0, like "x".
    std::wistringstream stream(pieces[0].c_str());
    long long value = 0;
    if (!(stream >> value))
        value = 0;
    // A negative index names no item.
    index = value < 0 || value > 0xffffffffLL ? 0xffffffffu : static_cast<u32>(value);
    flag = pieces[1] == L"true";
    return true;
}

// The two icons drawn on an item: a sub-menu's arrow and the check mark.
constexpr s32 kIconSubMenu = kIconCursorRight;

} // namespace


QVGUIContextMenu::QVGUIContextMenu(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                   const recti& rectangle, bool getFocus, bool allowFocus)
    : IQVGUIContextMenu(kContextMenuType, environment, parent, id, rectangle), Environment(environment),
      AllowFocus(allowFocus)
{
    BindingRegistry& registry = getBindingRegistry();
    registry.AddSlot("popup", &popupConnector);
    registry.AddSlot("setItemEnabled", &setItemEnabledConnector);
    registry.AddSlot("setItemVisible", &setItemVisibleConnector);
    registry.AddSlot("setItemChecked", &setItemCheckedConnector);
    // Keeps the corner as it was given, for saving; later moves of the menu do not change it here.
    // The size of the rectangle is replaced by recalculateSize as soon as the skin has a menu
    // font.
    Pos = rectangle.UpperLeftCorner;
    recalculateSize();
    if (getFocus)
        Environment->setFocus(this);
    // The flag is set directly, so updateAbsolutePosition has to follow for the clipping rectangle
    // to take it in.
    NoClip = true;
    updateAbsolutePosition();
}

QVGUIContextMenu::~QVGUIContextMenu()
{
    // Gives up the mouse capture taken by setVisible, so that the environment does not go on
    // sending input to a destroyed menu. The loop after it returns the map's references; entries
    // can be null.
    Environment->releaseMouse(this);
    for (auto& [key, menu] : SubMenus)
        if (menu)
            menu->drop();
    if (LastFont)
        LastFont->drop();
    // Removes under the name used at registration, which may differ from the present IdName.
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
}

NamedSignals QVGUIContextMenu::ownSignals()
{
    return {{"item_selected_text", &item_selected_text},
            {"item_selected_index", &item_selected_index},
            {"item_selected_data", &item_selected_data},
            {"selection_changed", &selection_changed}};
}

// --- items ----------------------------------------------------------------------------------------------

void QVGUIContextMenu::itemsChanged()
{
    // The highlight is an index into Items, so after an insertion or removal it could name another
    // row, or none. It stays cleared until the next mouse move over a row.
    HighLighted = -1;
    recalculateSize();
}

u32 QVGUIContextMenu::addItem(const stringw& text, s32 commandId, bool enabled, bool hasSubMenu, bool checked,
                              bool autoChecking, bool visible)
{
    SItem item;
    item.Text = text;
    // A row becomes a separator through its text alone, so texts that arrive through setText can
    // make separators too.
    item.IsSeparator = text == kSeparatorText;
    item.Enabled = enabled;
    item.Visible = visible;
    item.Checked = checked;
    item.AutoChecking = autoChecking;
    item.CommandId = commandId;
    if (hasSubMenu)
    {
        // The key is the command id written as text: id 7 files the menu under "7". The new menu
        // refuses the focus, which stays with the menu that opened it, and its 100 by 100
        // rectangle is a placeholder for its own layout.
        const stringw key = stringw(commandId);
        auto* menu = new QVGUIContextMenu(Environment, this, commandId, recti(0, 0, 100, 100), false, false);
        menu->setVisible(false);
        fileSubMenu(key, menu);
        menu->drop(); // the map holds its own reference, the element tree another
        // The item shows the menu filed under its data, so it takes the key as its data.
        item.Data = key;
    }
    Items.push_back(item);
    itemsChanged();
    return static_cast<u32>(Items.size() - 1);
}

u32 QVGUIContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked,
                              bool autoChecking, bool visible)
{
    return addItem(stringw(text ? text : L""), commandId, enabled, hasSubMenu, checked, autoChecking,
                   visible);
}

void QVGUIContextMenu::addSeparator()
{
    addItem(stringw(kSeparatorText), -1, true, false, false, false, true);
}

const wchar_t* QVGUIContextMenu::getItemText(u32 index) const
{
    return index < Items.size() ? Items[index].Text.c_str() : nullptr;
}

void QVGUIContextMenu::setItemText(u32 index, const wchar_t* text)
{
    if (index >= Items.size())
        return;
    // Rows keep their indices here, so the highlight may stay, but a longer or shorter text can
    // change the width of the menu.
    Items[index].Text = text ? text : L"";
    recalculateSize();
}

const wchar_t* QVGUIContextMenu::getItemTextID(u32 index) const
{
    return index < Items.size() ? Items[index].TextID.c_str() : nullptr;
}

void QVGUIContextMenu::setItemTextID(u32 index, const wchar_t* text)
{
    if (index < Items.size())
        Items[index].TextID = text ? text : L"";
}

void QVGUIContextMenu::setItemData(u32 index, const stringw& data)
{
    // The data is also the key of the row's sub-menu, so new data can attach the row to another
    // filed menu or detach it from its present one.
    if (index < Items.size())
        Items[index].Data = data;
}

void QVGUIContextMenu::setItemEnabled(u32 index, bool enabled)
{
    if (index < Items.size())
        Items[index].Enabled = enabled;
}

void QVGUIContextMenu::setItemVisible(u32 index, bool visible)
{
    if (index < Items.size())
        Items[index].Visible = visible;
}

void QVGUIContextMenu::setItemChecked(u32 index, bool checked)
{
    if (index < Items.size())
        Items[index].Checked = checked;
}

void QVGUIContextMenu::setItemAutoChecking(u32 index, bool autoChecking)
{
    if (index < Items.size())
        Items[index].AutoChecking = autoChecking;
}

void QVGUIContextMenu::setItemCommandId(u32 index, s32 id)
{
    if (index < Items.size())
        Items[index].CommandId = id;
}

void QVGUIContextMenu::removeItem(u32 index)
{
    if (index >= Items.size())
        return;
    // Sub-menus stay filed when rows go. Rows reach them by key and not by position, so nothing in
    // the map needs renumbering.
    Items.erase(Items.begin() + index);
    itemsChanged();
}

void QVGUIContextMenu::removeAllItems()
{
    Items.clear();
    itemsChanged();
}

s32 QVGUIContextMenu::findItemWithCommandId(s32 commandId, u32 start) const
{
    // To walk through several matches, pass the last result plus one as the start. Searching for
    // -1 finds separators and the rows made by setText, which carry that id.
    for (u32 i = start; i < Items.size(); ++i)
        if (Items[i].CommandId == commandId)
            return static_cast<s32>(i);
    return -1;
}

void QVGUIContextMenu::setItemFlag(const stringw& text, void (QVGUIContextMenu::*set)(u32, bool))
{
    u32 index;
    bool flag;
    // Text that does not split into two pieces changes nothing. The parameter type of set also
    // picks the (index, flag) overload when a caller names one of the overloaded setters.
    if (readIndexAndFlag(text, index, flag))
        (this->*set)(index, flag);
}

void QVGUIContextMenu::setItemEnabled(const stringw& text)
{
    setItemFlag(text, &QVGUIContextMenu::setItemEnabled);
}

void QVGUIContextMenu::setItemVisible(const stringw& text)
{
    setItemFlag(text, &QVGUIContextMenu::setItemVisible);
}

void QVGUIContextMenu::setItemChecked(const stringw& text)
{
    setItemFlag(text, &QVGUIContextMenu::setItemChecked);
}

void QVGUIContextMenu::setText(const stringw& text)
{
    Items.clear();
    for (const stringw& piece : splitPieces(text, L'|'))
    {
        // addItem appends, so the index it returns is the row just made and TextID lands on the
        // right one. With "Open|Close" the rows 0 and 1 get their own piece as both text and
        // TextID.
        const u32 index = addItem(piece, -1, true, false, false, false, true);
        Items[index].TextID = piece;
    }
    // Needed although addItem does the same: a text that yields no pieces leaves an empty menu,
    // which still has to be sized and lose its highlight.
    itemsChanged();
    QVGUIElement::setText(text);
}

void QVGUIContextMenu::setUserData(const stringw& data)
{
    const std::vector<stringw> pieces = splitPieces(data, L'|');
    // Pieces go to rows by position. With three pieces and two rows the third is ignored; with one
    // piece and two rows the second row keeps its data.
    for (std::size_t i = 0; i < pieces.size() && i < Items.size(); ++i)
        Items[i].Data = pieces[i];
}

// --- sub-menus ------------------------------------------------------------------------------------------

void QVGUIContextMenu::fileSubMenu(const stringw& key, QVGUIContextMenu* menu)
{
    // A new key starts as a null entry, and an existing one gives up its old menu to replaceHeld.
    // The map holds a counted reference, which the destructor drops.
    QVGUIContextMenu*& place = SubMenus[keyOf(key)];
    replaceHeld(place, menu);
}

QVGUIContextMenu* QVGUIContextMenu::findSubMenu(const stringw& key) const
{
    auto found = SubMenus.find(keyOf(key));
    return found == SubMenus.end() ? nullptr : found->second;
}

QVGUIContextMenu* QVGUIContextMenu::getSubMenu(u32 index) const
{
    return index < Items.size() ? findSubMenu(Items[index].Data) : nullptr;
}

QVGUIContextMenu* QVGUIContextMenu::firstOpenSubMenu() const
{
    for (const auto& [key, menu] : SubMenus)
        if (menu && menu->isVisible())
            return menu;
    return nullptr;
}

void QVGUIContextMenu::setSubMenu(const stringw& key, QVGUIContextMenu* menu)
{
    fileSubMenu(key, menu);
    if (menu)
    {
        // A filed menu starts closed and may not hold the focus, so that the focus handling of the
        // outer menu decides when the whole chain closes. If it holds the focus already, the focus
        // moves here.
        menu->setVisible(false);
        menu->AllowFocus = false;
        if (Environment->hasFocus(menu))
            Environment->setFocus(this);
    }
    recalculateSize();
}

// --- layout ---------------------------------------------------------------------------------------------

irr::gui::IGUIFont* QVGUIContextMenu::menuFont() const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(irr::gui::EGDF_MENU) : nullptr;
}

IQVGUISkin* QVGUIContextMenu::skinForDrawing(irr::gui::IGUIFont*& font)
{
    if (!IsVisible)
        return nullptr;
    auto* skin = Environment->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return nullptr;
    // The row sizes were measured with the font held in LastFont. When the skin offers another
    // one, the rows are measured again before anything is drawn with it.
    font = skin->getFont(irr::gui::EGDF_MENU);
    if (takeFont(font))
        recalculateSize();
    return skin;
}

bool QVGUIContextMenu::takeFont(irr::gui::IGUIFont* font)
{
    if (font == LastFont)
        return false;
    // The font is held by reference because the comparison above works on the pointer: were the
    // old font freed, a new one could get the same address and pass for it.
    replaceHeld(LastFont, font);
    return true;
}

void QVGUIContextMenu::placeSubMenu(QVGUIContextMenu* menu, const recti& place)
{
    if (menu->getRelativePosition() != place)
        menu->setRelativePosition(place);
}

void QVGUIContextMenu::recalculateSize()
{
    irr::gui::IGUIFont* font = menuFont();
    if (!font)
        return;
    // Rows stack from 3 pixels below the top, and 5 pixels close the menu. Two text rows 16 high
    // with a separator between them get PosY 3, 19 and 29 and end at 45, so the menu is 50 high.
    // Texts 80 pixels wide make it 120 wide; 100 is the least width. Hidden rows take no space and
    // keep their former position and size.
    s32 width = 100;
    s32 height = 3;
    for (SItem& item : Items)
    {
        if (!item.Visible)
            continue;
        if (item.IsSeparator)
            item.Dim = irr::core::dimension2di(100, 10);
        else
        {
            item.Dim = irr::core::dimension2di(font->getDimension(item.Text.c_str()));
            item.Dim.Width += 40;
            width = std::max(width, item.Dim.Width);
        }
        item.PosY = height;
        height += item.Dim.Height;
    }
    const position2di corner = RelativeRect.UpperLeftCorner;
    setRelativePosition(recti(corner.X, corner.Y, corner.X + width, corner.Y + std::max(height + 5, 10)));

    IGUIElement* root = Environment->getRootGUIElement();
    for (const SItem& item : Items)
    {
        QVGUIContextMenu* menu = item.Visible ? findSubMenu(item.Data) : nullptr;
        if (!menu)
            continue;
        // Sub-menus are placed after the menu has its own new size, as they hang on its right edge
        // with 5 pixels of overlap. The place is relative to this menu.
        const s32 w = menu->getAbsolutePosition().getWidth();
        const s32 h = menu->getAbsolutePosition().getHeight();
        recti place(width - 5, item.PosY, width - 5 + w, item.PosY + h);
        // When the right side would pass the root's edge, the sub-menu goes to the left. A menu at
        // x 700, 120 wide, with a sub-menu 100 wide would reach 915; with a root ending at 800 the
        // sub-menu spans 600 to 700 instead.
        if (root &&
            AbsoluteRect.UpperLeftCorner.X + width - 5 + w > root->getAbsolutePosition().LowerRightCorner.X)
            place = recti(-w, item.PosY, 0, item.PosY + h);
        placeSubMenu(menu, place);
    }
}

recti QVGUIContextMenu::getHRect(const SItem& item, const recti& absolute) const
{
    recti rect = absolute;
    rect.UpperLeftCorner.Y += item.PosY;
    rect.LowerRightCorner.Y = rect.UpperLeftCorner.Y + item.Dim.Height;
    return rect;
}

recti QVGUIContextMenu::getRect(const SItem& item, const recti& absolute) const
{
    recti rect = getHRect(item, absolute);
    // The 20 pixels left of the text hold the check mark. Together with 20 at the right end, where
    // the sub-menu arrow goes, they make up the 40 added to the text width in recalculateSize.
    rect.UpperLeftCorner.X += 20;
    return rect;
}

// --- showing and choosing -------------------------------------------------------------------------------

void QVGUIContextMenu::popup(const stringw& position)
{
    const std::vector<stringw> pieces = splitPieces(position, L'|');
    if (pieces.size() < 2)
        return;
    popupAt(readInteger(pieces[0]), readInteger(pieces[1]));
}

void QVGUIContextMenu::popupAt(s32 x, s32 y)
{
    // move takes a distance, not a place, hence the subtraction: a menu at (100, 50) asked to
    // (130, 90) moves by (30, 40).
    move(position2di(x - AbsoluteRect.UpperLeftCorner.X, y - AbsoluteRect.UpperLeftCorner.Y));
    // Toggles, so a second request for a menu that is showing hides it.
    setVisible(!IsVisible);
    bringToTop();
    Environment->setFocus(this);
    // Rows are laid out again because setItemVisible changes a flag without doing so. It has to
    // come before moveInto, which needs the final size to bring the menu inside the root.
    recalculateSize();
    if (IGUIElement* root = Environment->getRootGUIElement())
        moveInto(root->getAbsolutePosition(), 0);
}

void QVGUIContextMenu::setVisible(bool visible)
{
    ChangeTime = static_cast<irr::u64>(GameClock);
    // The open sub-menu does the same with its own, so the whole chain closes, both when this menu
    // hides and when it is shown anew.
    if (QVGUIContextMenu* open = firstOpenSubMenu())
        open->setVisible(false);
    if (visible)
        Environment->captureMouse(this);
    else
        Environment->releaseMouse(this);
    QVGUIElement::setVisible(visible);
}

bool QVGUIContextMenu::highlight(const position2di& point, bool canOpenSubMenu)
{
    const irr::u64 now = static_cast<irr::u64>(GameClock);
    // An open sub-menu comes first because it overlaps this menu. A hit there leaves the highlight
    // here unchanged, so the row that leads to the sub-menu stays marked.
    if (QVGUIContextMenu* open = firstOpenSubMenu())
        if (open->highlight(point, canOpenSubMenu))
        {
            ChangeTime = now;
            return true;
        }
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        if (!isPlaced(Items[i]) || !getHRect(Items[i], AbsoluteRect).isPointInside(point))
            continue;
        HighLighted = static_cast<s32>(i);
        ChangeTime = now;
        QVGUIContextMenu* chosen = findSubMenu(Items[i].Data);
        for (std::size_t k = 0; k < Items.size(); ++k)
        {
            QVGUIContextMenu* menu = findSubMenu(Items[k].Data);
            // Rows with equal data share one menu, so comparing the row index is not enough:
            // without the test against chosen, the other row would hide the menu about to be
            // shown.
            if (!menu || k == i || menu == chosen)
                continue;
            menu->setVisible(false);
        }
        // A disabled row can be highlighted, but it does not open its sub-menu.
        if (chosen && canOpenSubMenu && Items[i].Enabled && !chosen->isVisible())
            chosen->setVisible(true);
        return true;
    }
    return false;
}

u32 QVGUIContextMenu::sendClick(const position2di& point)
{
    // The answer is 0 when no row was hit, 1 when a row was chosen and 2 when the row cannot be
    // chosen. An open sub-menu answers first, and its 0 passes the click on to this menu.
    if (QVGUIContextMenu* open = firstOpenSubMenu())
    {
        const u32 answer = open->sendClick(point);
        if (answer != 0)
            return answer;
    }
    // The point is tested against the menu as a whole; the row is the one highlight marked last. A
    // click therefore depends on an earlier mouse move over the row.
    if (!isPointInside(point) || HighLighted < 0 || HighLighted >= static_cast<s32>(Items.size()))
        return 0;
    SItem& item = Items[static_cast<std::size_t>(HighLighted)];
    if (!item.Enabled || item.IsSeparator)
        return 2;
    // Toggled before the signals go out, so that their handlers already read the new state.
    if (item.AutoChecking)
        item.Checked = !item.Checked;

    // A handler may remove this menu or change its rows. The reference keeps the menu alive to the
    // end of the method, and the copies of index, text and data stay valid where the item
    // reference would dangle.
    HeldReference hold(this);
    const s32 chosen = HighLighted;
    const stringw text = item.Text;
    const stringw data = item.Data;
    item_selected_text.emit(text);
    item_selected_index.emit(stringw(chosen));
    item_selected_data.emit(data);
    selection_changed.emit();

    // A set EventParent takes precedence over the element parent. For a sub-menu without one, the
    // event reaches the outer menu's OnEvent, which hands it to QVGUIElement with the sub-menu
    // still named as caller.
    IGUIElement* receiver = EventParent ? EventParent : Parent;
    if (receiver)
    {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = this;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = irr::gui::EGET_MENU_ITEM_SELECTED;
        receiver->OnEvent(event);
    }
    return 1;
}

void QVGUIContextMenu::dropFocusAfterClick()
{
    IGUIElement* focus = Environment->getFocus();
    if (!focus)
        return;
    bool holder = focus == this;
    const s32 type = static_cast<s32>(focus->getType());
    // A menu bar that holds the focus also lets it go, so its open sub-menu closes after a choice.
    if (!holder &&
        (type == kContextMenuType || type == kMenuBarType || type == irr::gui::EGUIET_CONTEXT_MENU))
        for (IGUIElement* up = Parent; up && !holder; up = up->getParent())
            holder = up == focus;
    if (holder)
        Environment->removeFocus(focus);
}

bool QVGUIContextMenu::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
    {
        // A menu disabled while open would otherwise keep the mouse captured and hold back input
        // from other elements.
        Environment->releaseMouse(this);
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
        // Focus that passes to a child, such as a sub-menu, does not count as leaving. A menu that
        // may not hold the focus skips this closing step.
        if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST && gui.Caller == this &&
            !(gui.Element && (gui.Element == this || isMyChild(gui.Element))) && AllowFocus)
        {
            // Removing or dropping itself must not end the menu while this handler runs.
            HeldReference hold(this);
            // Settles the event receiver while Parent is still set, since remove() detaches the
            // menu from its parent. The close actions are tested as bits, so more than one can
            // apply.
            setEventParent(EventParent ? EventParent : Parent);
            if (CloseHandling & kCloseHide)
                setVisible(false);
            if (CloseHandling & kCloseDrop)
                drop();
            if (CloseHandling & kCloseRemove)
                remove();
            return false;
        }
        // By Irrlicht's focus rule, true in answer to this event refuses the focus.
        if (gui.EventType == irr::gui::EGET_ELEMENT_FOCUSED && gui.Caller == this && !AllowFocus)
            return true;
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const irr::SEvent::SMouseInput& mouse = event.MouseInput;
        const position2di point(mouse.X, mouse.Y);
        const bool inside = isPointInside(point);
        // Wheel turns and button releases outside close the menu as presses do; moves go on to
        // highlight, since an open sub-menu lies partly beyond this rectangle. Dropping the focus
        // can run the close handling above and remove the menu, so the reference is needed for the
        // setVisible call after it.
        if (!inside && mouse.Event != irr::EMIE_MOUSE_MOVED)
        {
            HeldReference hold(this);
            Environment->removeFocus(this);
            setVisible(false);
            return true;
        }
        switch (mouse.Event)
        {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            return true;
        case irr::EMIE_LMOUSE_LEFT_UP:
        {
            HeldReference hold(this);
            const u32 answer = sendClick(point);
            // Answer 2, a disabled row or a separator, keeps the focus and so leaves the menu
            // open. After a choice, or a release that hit no row, the focus is let go and the
            // focus-lost handling closes the menu.
            if (answer == 0 || answer == 1)
                dropFocusAfterClick();
            return true;
        }
        case irr::EMIE_MOUSE_MOVED:
            highlight(point, true);
            return false;
        default:
            return QVGUIElement::OnEvent(event);
        }
    }
    return QVGUIElement::OnEvent(event);
}

// --- drawing --------------------------------------------------------------------------------------------

irr::gui::EGUI_DEFAULT_COLOR QVGUIContextMenu::textColour(const SItem& item, bool highlighted)
{
    if (!item.Enabled)
        return irr::gui::EGDC_GRAY_TEXT;
    return highlighted ? irr::gui::EGDC_HIGH_LIGHT_TEXT : irr::gui::EGDC_BUTTON_TEXT;
}

void QVGUIContextMenu::draw()
{
    irr::gui::IGUIFont* font = nullptr;
    IQVGUISkin* skin = skinForDrawing(font);
    if (!skin)
        return;
    irr::gui::IGUISpriteBank* sprites = skin->getSpriteBank();
    const irr::video::SColorf& tint = getTint();
    const recti& area = AbsoluteRect;
    skin->draw3DMenuPane(this, area, nullptr, tint);

    const irr::u32 now = static_cast<irr::u32>(GameClock);
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        const SItem& item = Items[i];
        if (!item.Visible)
            continue;
        if (item.IsSeparator)
        {
            recti line(area.UpperLeftCorner.X + 5, area.UpperLeftCorner.Y + item.PosY + 3,
                       area.LowerRightCorner.X - 5, area.UpperLeftCorner.Y + item.PosY + 4);
            // Two lines one pixel high form a groove: for a separator at PosY 19 the shadow lies
            // 22 pixels below the menu's top and the highlight 23.
            skin->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_3D_SHADOW), line, nullptr, tint);
            line += position2di(0, 1);
            skin->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), line, nullptr, tint);
            continue;
        }
        const bool highlighted = static_cast<s32>(i) == HighLighted;
        const recti r = getRect(item, area);
        if (highlighted && item.Enabled)
            skin->draw2DRectangle(this, skin->getColor(irr::gui::EGDC_HIGH_LIGHT),
                                  recti(area.UpperLeftCorner.X + 5, r.UpperLeftCorner.Y,
                                        area.LowerRightCorner.X - 5, r.LowerRightCorner.Y),
                                  nullptr, tint);
        const irr::gui::EGUI_DEFAULT_COLOR colour = textColour(item, highlighted);
        if (font)
            font->draw(item.Text, r, skin->getColor(colour), false, true, nullptr);
        if (!sprites)
            continue;
        // draw2DSprite has no tint parameter, unlike the skin's rectangles, so the tint is worked
        // into the colour first.
        const irr::video::SColor iconColour = applyTint(skin->getColor(colour), tint);
        // On the highlighted row the icon animation runs from ChangeTime and loops; other rows
        // pass 0 for both times and stay at the first frame.
        const irr::u32 start = highlighted ? static_cast<irr::u32>(ChangeTime) : 0;
        const irr::u32 current = highlighted ? now : 0;
        const s32 middle = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
        if (findSubMenu(item.Data))
            sprites->draw2DSprite(skin->getIcon(static_cast<irr::gui::EGUI_DEFAULT_ICON>(kIconSubMenu)),
                                  position2di((2 * r.LowerRightCorner.X - 15) / 2, middle), nullptr,
                                  iconColour, start, current, highlighted, true);
        if (item.Checked)
            sprites->draw2DSprite(skin->getIcon(irr::gui::EGDI_CHECK_BOX_CHECKED),
                                  position2di((2 * r.UpperLeftCorner.X - 15) / 2, middle), nullptr,
                                  iconColour, start, current, highlighted, true);
    }
}

// --- signals and attributes -----------------------------------------------------------------------------

void QVGUIContextMenu::registerSignals()
{
    if (!IdName.empty())
    {
        // Kept for the destructor, which needs the name in force now even if IdName changes later.
        // Without an IdName the menu's own signals are not added.
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIElement::registerSignals();
}

void QVGUIContextMenu::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

void QVGUIContextMenu::serializeAttributes(irr::io::IAttributes* out,
                                           irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    // A sub-menu names the key its menu files it under, which loading reads back.
    const s32 parentType = Parent ? static_cast<s32>(Parent->getType()) : -1;
    if (parentType == kContextMenuType || parentType == kMenuBarType)
        if (auto* menu = dynamic_cast<const QVGUIContextMenu*>(Parent))
            for (const auto& [key, sub] : menu->SubMenus)
                if (sub == this)
                {
                    out->addString("ParentItem", stringw(key.c_str()).c_str());
                    break;
                }
    out->addPosition2d("Position", Pos);
    out->addInt("CloseHandling", CloseHandling);
    out->addInt("ItemCount", static_cast<s32>(Items.size()));
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        const SItem& item = Items[i];
        const std::string n = std::to_string(i);
        out->addBool(("IsSeparator" + n).c_str(), item.IsSeparator);
        // The flag is enough for a separator, as loading rebuilds it through addSeparator. Other
        // attributes carry the row number, as in "Text0".
        if (item.IsSeparator)
            continue;
        out->addString(("Text" + n).c_str(), item.Text.c_str());
        out->addString(("TextID" + n).c_str(), item.TextID.c_str());
        out->addInt(("CommandID" + n).c_str(), item.CommandId);
        out->addBool(("Enabled" + n).c_str(), item.Enabled);
        out->addBool(("Visible" + n).c_str(), item.Visible);
        out->addBool(("Checked" + n).c_str(), item.Checked);
        out->addBool(("AutoChecking" + n).c_str(), item.AutoChecking);
    }
}

void QVGUIContextMenu::deserializeAttributes(irr::io::IAttributes* in,
                                             irr::io::SAttributeReadWriteOptions* options)
{
    // The element's attributes read a missing "NoClip" as false, which would clip a pop-up menu and its
    // sub-menus to their parents: a press beside the parent then counts as outside and closes the menu.
    // Without the flag the menu keeps what its constructor chose (unclipped; the menu bar clipped).
    const bool notClipped = NoClip;
    QVGUIElement::deserializeAttributes(in, options);
    if (!in->existsAttribute("NoClip"))
        setNotClipped(notClipped);
    Pos = in->getAttributeAsPosition2d("Position");
    const s32 parentType = Parent ? static_cast<s32>(Parent->getType()) : -1;
    if (parentType == kContextMenuType || parentType == kMenuBarType)
        if (auto* menu = dynamic_cast<QVGUIContextMenu*>(Parent))
            menu->setSubMenu(in->getAttributeAsStringW("ParentItem"), this);
    CloseHandling = in->getAttributeAsInt("CloseHandling");
    if (CloseHandling < 0 || CloseHandling > 4)
        CloseHandling = kCloseHide;
    Items.clear();
    const s32 count = in->getAttributeAsInt("ItemCount");
    for (s32 i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        // Both helpers add the row number to the name. Rows with missing attributes load as
        // enabled, visible, unchecked text rows with command id -1.
        auto has = [&](const std::string& name) { return in->existsAttribute((name + n).c_str()); };
        auto flag = [&](const std::string& name, bool missing)
        { return has(name) ? in->getAttributeAsBool((name + n).c_str()) : missing; };
        if (flag("IsSeparator", false))
        {
            addSeparator();
            continue;
        }
        // No sub-menu is created for the row here, because sub-menus file themselves under
        // "ParentItem" when they load.
        const u32 index = addItem(in->getAttributeAsStringW(("Text" + n).c_str()),
                                  has("CommandID") ? in->getAttributeAsInt(("CommandID" + n).c_str()) : -1,
                                  flag("Enabled", true), false, flag("Checked", false),
                                  flag("AutoChecking", false), flag("Visible", true));
        Items[index].TextID = in->getAttributeAsStringW(("TextID" + n).c_str());
    }
    itemsChanged();
}

} // namespace qvgui

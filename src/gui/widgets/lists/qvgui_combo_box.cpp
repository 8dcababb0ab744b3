/*
 * Implements a drop-down choice: a text field showing the chosen item, an arrow button, and a list
 * box that exists only while the menu is open. Mouse, key and button input either toggles that
 * list through openCloseMenu or steps the choice through moveChoice. Picks and steps end in
 * reportChoice, which tells the parent and emits the signals, while setSelected and the slots
 * built on it change the choice silently. Selected is -1 or an index into Items, and SelectedText
 * mirrors that item's name. A closed list is kept alive in ClosedList until the next draw, because
 * it may still be handling the event that closed it.
 */
#include "gui/widgets/lists/qvgui_combo_box.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"

#include <IAttributes.h>
#include <IGUIFont.h>
#include <IGUISkin.h>

namespace qvgui
{

using irr::core::recti;

namespace
{

// Used by buttonWidth when there is no skin of the wanted type to ask for a size.
constexpr s32 kButtonWidthWithoutSkin = 15;

} // namespace

QVGUIComboBox::QVGUIComboBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             const recti& rectangle)
    : IQVGUIComboBox(kType, environment, parent, id, rectangle), Environment(environment)
{
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kQuorvaneSkinType);
    const s32 w = buttonWidth();
    // The horizontal offsets are negative because the percent rectangle set next ties both side
    // edges to the right edge of the box, so the button stays there when the box is resized.
    ListButton = environment->addCustomButton(recti(-2 - w, 2, -2, -2), this, -1, L"", L"");
    ListButton->setPercRect(irr::core::rect<f32>(1.f, 0.f, 1.f, 1.f));
    if (skin && skin->getSpriteBank())
    {
        ListButton->setSpriteBank(skin->getSpriteBank());
        // The skin's icon names the arrow's sprite in its bank.
        const s32 arrow =
            static_cast<s32>(skin->getIcon(static_cast<irr::gui::EGUI_DEFAULT_ICON>(kIconCursorDown)));
        const irr::video::SColor icon = skin->getColor(irr::gui::EGDC_ICON);
        ListButton->setSprite(irr::gui::EGBS_BUTTON_UP, arrow, icon, false);
        ListButton->setSprite(irr::gui::EGBS_BUTTON_DOWN, arrow, icon, false);
    }
    ListButton->setSubElement(true);
    ListButton->setTabStop(false);

    // The text's right edge stops short of the button, so the button must exist and have its
    // absolute position before this line.
    SelectedText = environment->addCustomStaticText(
        L"", recti(2, 2, -ListButton->getAbsolutePosition().getWidth() - 2, -2), false, false, this, -1, false);
    SelectedText->setPercRect(irr::core::rect<f32>(0.f, 0.f, 1.f, 1.f));
    SelectedText->setSubElement(true);
    SelectedText->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    SelectedText->enableOverrideColor(true);

    setNotClipped(true);
    updateAbsolutePosition();
    setTabStop(true);
    setTabOrder(-1);
}

QVGUIComboBox::~QVGUIComboBox()
{
    // A list closed after the last draw is still held here, and its reference has to be given
    // back.
    releaseClosedList();
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
}

void QVGUIComboBox::releaseClosedList()
{
    // Gives back the reference taken in openCloseMenu. Clearing the pointer makes a second call
    // harmless, so draw can call this each time.
    if (ClosedList)
        ClosedList->drop();
    ClosedList = nullptr;
}

s32 QVGUIComboBox::buttonWidth() const
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kQuorvaneSkinType);
    return skin ? skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH) : kButtonWidthWithoutSkin;
}

// --- items -------------------------------------------------------------------------------------------------

const wchar_t* QVGUIComboBox::getItem(u32 index) const
{
    // The pointer leads into the item's own string, so don't keep it across a change of the items.
    // An index past the end gives null.
    return index < Items.size() ? Items[index].Name.c_str() : nullptr;
}

u32 QVGUIComboBox::addItem(const wchar_t* text)
{
    // Null text becomes an empty name, and the data starts as "0". When nothing is chosen, adding
    // an item chooses item 0, without a signal.
    Items.push_back({text ? text : L"", L"0"});
    if (Selected == -1)
        setSelected(0);
    return static_cast<u32>(Items.size()) - 1;
}

void QVGUIComboBox::removeItem(u32 index)
{
    if (index >= Items.size())
        return;
    // Removing the chosen item leaves nothing chosen; no neighbour takes its place. The choice is
    // cleared before the erase, while its index still fits the items.
    const s32 removed = static_cast<s32>(index);
    if (removed == Selected)
        setSelected(-1);
    Items.erase(Items.begin() + removed);
    // The chosen item stays chosen when one before it goes.
    if (Selected > removed)
        --Selected;
}

void QVGUIComboBox::clear()
{
    Items.clear();
    setSelected(-1);
}

void QVGUIComboBox::setSelected(s32 index)
{
    // -1 means no choice and is accepted even when there are no items. Other indexes out of range
    // are ignored, and the old choice stays.
    if (index < -1 || index >= static_cast<s32>(Items.size()))
        return;
    Selected = index;
    SelectedText->setText(index < 0 ? stringw() : Items[index].Name);
}

void QVGUIComboBox::setTextAlignment(s32 horizontal, s32 vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
    SelectedText->setTextAlignment(horizontal, vertical);
}

void QVGUIComboBox::setItemData(s32 index, const stringw& data)
{
    if (validIndex(index))
        Items[index].Data = data;
}

stringw QVGUIComboBox::getItemData(s32 index) const
{
    return validIndex(index) ? Items[index].Data : stringw();
}

const wchar_t* QVGUIComboBox::getText() const
{
    return validIndex(Selected) ? Items[Selected].Name.c_str() : nullptr;
}

// --- slots -------------------------------------------------------------------------------------------------

void QVGUIComboBox::setText(const stringw& text)
{
    // clear drops the choice and the first addItem then chooses item 0, so the old index is
    // remembered and put back if it still fits. With item 2 chosen, "a|b|c" keeps 2, while "a|b"
    // ends on 0. No selection signal is sent.
    const s32 remembered = Selected;
    clear();
    for (const stringw& piece : splitPieces(text, L'|'))
        addItem(piece);
    if (validIndex(remembered))
        setSelected(remembered);
    QVGUIElement::setText(text);
}

void QVGUIComboBox::setUserData(const stringw& data)
{
    // Pieces go to items by position until the shorter side ends; items beyond the last piece keep
    // their data. Since setText recreates the items with data "0", the data has to be set after
    // the captions.
    const std::vector<stringw> pieces = splitPieces(data, L'|');
    for (std::size_t k = 0; k < pieces.size() && k < Items.size(); ++k)
        Items[k].Data = pieces[k];
}

void QVGUIComboBox::setSelectedIndex(const stringw& index)
{
    setSelected(readInteger(index));
}

// --- the list and the choice ---------------------------------------------------------------------------------

void QVGUIComboBox::openCloseMenu()
{
    if (ListBox)
    {
        // The focus moves while ListBox is still set. The focus-lost case in onGuiInput leaves a
        // move to this box alone, so closing does not start a second close.
        Environment->setFocus(this);
        // The list may be closed from inside its own event handling: it goes at the next draw.
        releaseClosedList();
        ClosedList = ListBox;
        // The reference must be taken before remove, which would otherwise let the list be
        // destroyed while its own event handler is still running.
        ClosedList->grab();
        ListBox->remove();
        ListBox = nullptr;
        return;
    }
    // The list hangs below the box as its child, so the box has to come in front of its siblings
    // or they would cover the open list.
    if (Parent)
        Parent->bringToFront(this);

    // An empty box still opens a list one row high, and kMaxListRows caps a long one. With a font
    // whose "A" is 12 high, 3 items give 3 * (12 + 4) = 48 pixels; without a font each row counts
    // as 1 pixel.
    const u32 rows = std::min<u32>(std::max<u32>(static_cast<u32>(Items.size()), 1), kMaxListRows);
    irr::gui::IGUISkin* skin = Environment->getSkin();
    irr::gui::IGUIFont* font = skin ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    const s32 height = static_cast<s32>(rows) * (font ? static_cast<s32>(font->getDimension(L"A").Height) + 4 : 1);
    const s32 w = AbsoluteRect.getWidth();
    const s32 h = AbsoluteRect.getHeight();
    ListBox = new QVGUIListBox(Environment, this, -1, false, true, true, true, recti(0, h, w, h + height));
    ListBox->setSubElement(true);
    if (skin)
        ListBox->setBackgroundColor(skin->getColor(irr::gui::EGDC_3D_FACE), true);
    // The box holds the list as its child from construction on, so the creating reference is given
    // back. ListBox is then a plain pointer, valid until openCloseMenu removes the list.
    ListBox->drop();
    for (const Item& item : Items)
        ListBox->addItem(item.Name);
    // The rows were added in item order, so an index means the same in the list and in Items. The
    // rows are filled only at opening.
    ListBox->setSelected(Selected);
    // With the focus on the list, a later move of the focus elsewhere arrives as a focus-lost
    // event and closes it.
    Environment->setFocus(ListBox);
}

void QVGUIComboBox::reportChoice()
{
    if (!Parent)
        return;
    // The parent hears of the change first and may alter the items in response, so the choice is
    // tested only afterwards.
    notifyParent(irr::gui::EGET_COMBO_BOX_CHANGED);
    if (!validIndex(Selected))
        return;
    // Copies, because a connected slot may rebuild the items while the signals are still being
    // emitted.
    const stringw name = Items[Selected].Name;
    const stringw data = Items[Selected].Data;
    item_selected_text.emit(name);
    value_changed.emit(name);
    item_selected_index.emit(stringw(Selected));
    item_selected_data.emit(data);
}

void QVGUIComboBox::moveChoice(s32 index)
{
    const s32 old = Selected;
    // Steps past either end stay at the end: with 3 items and 2 chosen, 3 is cut to 2, nothing
    // changes and nothing is reported. Without items the result is 0, which setSelected refuses,
    // so the choice stays -1.
    setSelected(std::max(0, std::min(index, static_cast<s32>(Items.size()) - 1)));
    if (Selected != old)
        reportChoice();
}

// --- input -------------------------------------------------------------------------------------------------

bool QVGUIComboBox::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

bool QVGUIComboBox::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    switch (gui.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        // Closes only when the focus leaves the list for something outside this box, its button
        // and the list. A move to the list's own children, such as its scroll bar, keeps it open.
        if (ListBox && (Environment->hasFocus(ListBox) || ListBox->isMyChild(gui.Caller)) &&
            gui.Element != this && gui.Element != ListButton && gui.Element != ListBox &&
            !ListBox->isMyChild(gui.Element))
            openCloseMenu();
        return false;
    case irr::gui::EGET_BUTTON_CLICKED:
        if (gui.Caller != ListButton)
            return false;
        openCloseMenu();
        return true;
    case irr::gui::EGET_LISTBOX_CHANGED:
    case irr::gui::EGET_LISTBOX_SELECTED_AGAIN:
        if (ListBox && gui.Caller == ListBox)
        {
            const s32 chosen = ListBox->getSelected();
            // The list was filled when it opened and the items may have changed since, so its
            // index is checked again; one that no longer fits clears the choice.
            setSelected(validIndex(chosen) ? chosen : -1);
            // Closing comes before reporting, so the parent and the slots see the menu already
            // closed. Picking the current item again is reported too, unlike a key or wheel step
            // that changes nothing.
            openCloseMenu();
            reportChoice();
        }
        return true;
    default:
        return false;
    }
}

bool QVGUIComboBox::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    // Clicks on the open list go on to it as they came.
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput = mouse;
    const irr::core::position2di p(mouse.X, mouse.Y);
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        if (ListBox && ListBox->getAbsoluteClippingRect().isPointInside(p))
            ListBox->OnEvent(event);
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
        // The list may close itself inside this call, through its change event and onGuiInput. A
        // release it does not take toggles the menu, which is also how a click on the box opens
        // it.
        if (ListBox && ListBox->getAbsolutePosition().isPointInside(p) && ListBox->OnEvent(event))
            return true;
        openCloseMenu();
        return true;
    case irr::EMIE_MOUSE_WHEEL:
        if (DisableMouseWheel)
            return false;
        // Turning the wheel down chooses the next item, turning it up the previous one.
        moveChoice(mouse.Wheel < 0 ? Selected + 1 : Selected - 1);
        return false;
    default:
        return false;
    }
}

bool QVGUIComboBox::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    if (key.Key == irr::KEY_ESCAPE && key.PressedDown && ListBox)
    {
        openCloseMenu();
        return true;
    }
    if (key.Key == irr::KEY_RETURN || key.Key == irr::KEY_SPACE)
    {
        // The menu toggles on release, and the press only shows the button as pushed, provided the
        // list is closed. On release the line below always lets the button up again.
        if (!key.PressedDown)
            openCloseMenu();
        ListButton->setPressed(ListBox == nullptr && key.PressedDown);
        return true;
    }
    if (!key.PressedDown)
        return false;
    const s32 last = static_cast<s32>(Items.size()) - 1;
    switch (key.Key)
    {
    case irr::KEY_DOWN:
        moveChoice(Selected + 1);
        return true;
    case irr::KEY_UP:
        moveChoice(Selected - 1);
        return true;
    case irr::KEY_HOME:
    case irr::KEY_PRIOR:
        moveChoice(0);
        return true;
    case irr::KEY_END:
    case irr::KEY_NEXT:
        moveChoice(last);
        return true;
    default:
        return false;
    }
}

// --- drawing -----------------------------------------------------------------------------------------------

void QVGUIComboBox::draw()
{
    // Comes before the visibility test, so that a hidden box does not hold on to its closed list
    // when draw is called.
    releaseClosedList();
    if (!IsVisible)
        return;
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (!skin)
        return;
    IGUIElement* focus = Environment->getFocus();
    // The first draw sets the colours too, whoever has the focus.
    if (focus != LastFocus || !FocusColoursSet)
    {
        FocusColoursSet = true;
        // The open list is a child, so the box still counts as focused while the list has the
        // focus.
        HasFocus = focus == this || isMyChild(focus);
        LastFocus = focus;
        SelectedText->setBackgroundColor(skin->getColor(irr::gui::EGDC_HIGH_LIGHT));
        SelectedText->setDrawBackground(HasFocus);
        SelectedText->setOverrideColor(skin->getColor(!isEnabled() ? irr::gui::EGDC_GRAY_TEXT
                                                      : HasFocus   ? irr::gui::EGDC_HIGH_LIGHT_TEXT
                                                                   : irr::gui::EGDC_BUTTON_TEXT));
    }
    // Only an IQVGUISkin takes the tint; another skin gets the same pane without it.
    if (auto* tinted = dynamic_cast<IQVGUISkin*>(skin))
        tinted->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                                 &AbsoluteClippingRect, Tint);
    else
        skin->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
}

// --- signals and attributes ----------------------------------------------------------------------------------

void QVGUIComboBox::registerSignals()
{
    if (!IdName.empty())
    {
        // Remembered for the destructor, which removes the signals under this name. A box without
        // a name registers none of its own signals.
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIElement::registerSignals();
}

void QVGUIComboBox::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

void QVGUIComboBox::serializeAttributes(irr::io::IAttributes* out,
                                        irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addEnum("HTextAlign", HAlign, irr::gui::GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, irr::gui::GUIAlignmentNames);
    out->addInt("Selected", Selected);
    irr::core::array<stringw> names;
    for (const Item& item : Items)
        names.push_back(item.Name);
    out->addArray("Items", names);
    // Written too, so that a saved combo box loads back with its wheel setting.
    out->addBool("DisableMouseWheel", DisableMouseWheel);
}

void QVGUIComboBox::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    const s32 vertical = in->getAttributeAsEnumeration("VTextAlign", irr::gui::GUIAlignmentNames);
    setTextAlignment(in->getAttributeAsEnumeration("HTextAlign", irr::gui::GUIAlignmentNames), vertical);
    DisableMouseWheel = in->getAttributeAsBool("DisableMouseWheel");
    clear();
    const irr::core::array<stringw> names = in->getAttributeAsArray("Items");
    // Items are added directly because addItem would choose the first one. A saved choice of -1
    // therefore stays -1, and an index that does not fit the loaded items also leaves nothing
    // chosen.
    for (u32 i = 0; i < names.size(); ++i)
        Items.push_back({names[i], L"0"});
    setSelected(in->getAttributeAsInt("Selected"));
    const s32 w = buttonWidth();
    ListButton->setRelativePosition(recti(-w - 2, 2, -2, -2));
    SelectedText->updateAbsolutePosition();
}

} // namespace qvgui

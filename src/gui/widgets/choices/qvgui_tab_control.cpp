/*
 * Shows a row of headers, one per tab, above or below the page area, and keeps the pages in step
 * with the selected header by making just that page visible. Tabs is the ordered list that
 * drawing, hit testing and selection index; it holds one reference per tab and can have empty
 * slots, while OwnTabs marks the tabs the control created itself. A click goes from OnEvent
 * through headerAt to setActiveTab, with signals sent around the switch. When the headers are
 * wider than the control, CurrentScrollTabIndex becomes the first header drawn, and two buttons
 * move it. Drawing also settles the final button state and finishes scrolling to the active tab.
 */
#include "gui/widgets/choices/qvgui_tab_control.h"

#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_tint.h"

#include <GuardWords.h>
#include <IAttributes.h>
#include <IGUIFont.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <string>

namespace qvgui
{

using irr::core::recti;
using irr::video::SColor;

namespace
{

// Given to setFont in the constructor; captionFont looks the font up in the skin under the stored
// number and falls back to the default font when the skin has none there.
constexpr s32 kTabFont = 8;
// The position of each name must equal the value of its EGUI_ALIGNMENT constant, because
// attributes are written and read by index. The closing null ends the list for the attribute
// functions.
const c8* const kAlignmentNames[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};

} // namespace


// --- the tab ----------------------------------------------------------------------------------------------

IQVGUITab::IQVGUITab(IElementEnvironment* environment, IGUIElement* parent, s32 id, const recti& rectangle)
    : QVGUIElement(kTabType, environment, parent, id, rectangle)
{
    // The live words are what isValid checks, so they are set for the whole life of the object and
    // overwritten in the destructor.
    for (irr::u32& guard : Guards)
        irr::writeGuardWord(guard, irr::EGW_LIVE);
}

IQVGUITab::~IQVGUITab()
{
    for (irr::u32& guard : Guards)
        irr::writeGuardWord(guard, irr::EGW_DESTROYED);
}

// All three words must still be live; one changed word is enough to make getTab treat the slot as
// having no tab.
bool IQVGUITab::isValid() const
{
    return irr::isGuardWordLive(Guards[0]) && irr::isGuardWordLive(Guards[1]) &&
           irr::isGuardWordLive(Guards[2]);
}

// The index must be 0 to 2 and is not checked. Once a word holds a value that does not count as
// live, isValid fails and getTab returns null for this tab, although it keeps its slot in the
// list.
void IQVGUITab::breakGuard(int which, irr::u32 value)
{
    irr::writeGuardWord(Guards[which], value);
}

QVGUITab::QVGUITab(s32 number, IElementEnvironment* environment, IGUIElement* parent, const recti& rectangle,
                   s32 id)
    : IQVGUITab(environment, parent, id, rectangle), Number(number)
{
    // The caption colour is fixed here, at creation: a later change of skin does not reach it.
    // Without an image skin it is opaque black.
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kImageSkinType);
    TextColor = skin ? skin->getColor(irr::gui::EGDC_BUTTON_TEXT) : SColor(255, 0, 0, 0);
}

void QVGUITab::draw()
{
    if (!IsVisible || !DrawBackground)
        return;
    // AbsoluteClippingRect limits the fill to the part of the page that its parents leave visible.
    if (auto* skin = Services->getToolkitSkinOfType(kImageSkinType))
        skin->draw2DRectangle(this, BackColor, AbsoluteRect, &AbsoluteClippingRect, getTint());
}

void QVGUITab::serializeAttributes(irr::io::IAttributes* out,
                                   irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("TabNumber", Number);
    out->addBool("DrawBackground", DrawBackground);
    out->addColor("BackColor", BackColor);
    out->addColor("TextColor", TextColor);
    out->addInt("IconIndex", IconIndex);
}

void QVGUITab::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // The number has to be read before addTab below, which uses it as the slot the tab is put
    // into.
    Number = in->getAttributeAsInt("TabNumber");
    DrawBackground = in->getAttributeAsBool("DrawBackground");
    BackColor = in->getAttributeAsColor("BackColor");
    TextColor = in->getAttributeAsColor("TextColor");
    IconIndex = in->getAttributeAsInt("IconIndex");
    // A loaded tab registers itself with its control, as the control's own list knows nothing of
    // it yet. addTab ignores a tab already listed, so loading attributes again does not add a
    // second entry or reference.
    if (Parent && Parent->getType() == kTabControlType)
        if (auto* control = dynamic_cast<QVGUITabControl*>(Parent))
        {
            control->addTab(this);
            // Visibility came from the base attributes above; a tab saved as visible becomes the
            // active one and hides the others.
            if (isVisible())
                control->setActiveTab(this);
        }
}

// --- the tab control: tabs --------------------------------------------------------------------------------

QVGUITabControl::QVGUITabControl(QVGUIEnvironment* environment, IGUIElement* parent, const recti& rectangle,
                                 bool fillBackground, bool border, s32 id)
    : IQVGUITabControl(environment, parent, id, rectangle), Environment(environment), Border(border),
      FillBackground(fillBackground)
{
    // The order below matters: the tab height feeds the button size, and setTabVerticalAlignment
    // uses both buttons, so it comes last.
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kImageSkinType);
    if (skin)
        TabHeight = skin->getSize(irr::gui::EGDS_BUTTON_HEIGHT) + 2;
    setFont(kTabFont);

    irr::gui::IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    const SColor symbol = skin ? skin->getColor(irr::gui::EGDC_WINDOW_SYMBOL) : SColor(255, 255, 255, 255);
    auto makeButton = [&](irr::gui::EGUI_DEFAULT_ICON icon)
    {
        IQVGUIButton* button = environment->addCustomButton(recti(0, 0, 10, 10), this, -1, L"", L"");
        button->setSpriteBank(bank);
        if (skin)
        {
            const s32 index = static_cast<s32>(skin->getIcon(icon));
            button->setSprite(irr::gui::EGBS_BUTTON_UP, index, symbol, false);
            button->setSprite(irr::gui::EGBS_BUTTON_DOWN, index, symbol, false);
        }
        button->setVisible(false);
        button->setSubElement(true);
        // The control's own reference, dropped in the destructor. It keeps the pointers usable in
        // updateScrollButtons even if a button is removed from the child list.
        button->grab();
        return button;
    };
    UpButton = makeButton(static_cast<irr::gui::EGUI_DEFAULT_ICON>(kIconCursorLeft));
    DownButton = makeButton(static_cast<irr::gui::EGUI_DEFAULT_ICON>(kIconCursorRight));
    setTabVerticalAlignment(irr::gui::EGUIA_UPPERLEFT);
}

QVGUITabControl::~QVGUITabControl()
{
    // Gives back the list's reference on each tab. Slots can be empty because addTab pads the list
    // up to a tab's number.
    for (QVGUITab* tab : Tabs)
        if (tab)
            tab->drop();
    UpButton->drop();
    DownButton->drop();
    if (IconBank)
        IconBank->drop();
    // The registry was given the addresses of this object's signals, so they must leave it before
    // the members are destroyed. RegisteredName is the name they were added under.
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
}

// One table serves both adding and removing, so the two cannot drift apart. A new signal has to be
// entered here to be reachable by name.
NamedSignals QVGUITabControl::ownSignals()
{
    return {{"item_last_selected_text", &item_last_selected_text},
            {"item_last_selected_index", &item_last_selected_index},
            {"item_last_selected_data", &item_last_selected_data},
            {"item_selected_text", &item_selected_text},
            {"item_selected_index", &item_selected_index},
            {"item_selected_data", &item_selected_data},
            {"selection_changed", &selection_changed}};
}

// Relative to the control, leaving one pixel for the border. For a control of 200 by 100 with
// TabHeight 26 this gives (1, 26, 199, 99) with headers on top and (1, 1, 199, 74) with headers at
// the bottom.
recti QVGUITabControl::pageRect() const
{
    const s32 width = AbsoluteRect.getWidth();
    const s32 height = AbsoluteRect.getHeight();
    if (VerticalAlignment == irr::gui::EGUIA_UPPERLEFT)
        return recti(1, TabHeight, width - 1, height - 1);
    return recti(1, 1, width - 1, height - TabHeight);
}

QVGUITab* QVGUITabControl::makeTab(const stringw& caption, s32 iconIndex, s32 id)
{
    // The number is the list size before the push below, so it equals the slot the tab gets.
    auto* tab = new QVGUITab(static_cast<s32>(Tabs.size()), Services, this, pageRect(), id);
    tab->setText(caption.c_str());
    tab->setIconIndex(iconIndex);
    tab->setVisible(false);
    Tabs.push_back(tab); // the creation reference becomes the list's
    // Marks the tab as made here, so releaseTab removes it from the children as well instead of
    // just hiding it.
    OwnTabs.push_back(tab);
    // The first tab after an empty state becomes active at once; later ones stay hidden until
    // selected.
    if (ActiveTab == -1)
    {
        ActiveTab = 0;
        tab->setVisible(true);
    }
    updateScrollButtons();
    return tab;
}

IQVGUITab* QVGUITabControl::addTab(const stringw& caption, s32 id)
{
    return makeTab(caption, -1, id);
}

IQVGUITab* QVGUITabControl::addIconTab(s32 iconIndex, s32 id)
{
    return makeTab(L"", iconIndex, id);
}

// Puts an existing tab into the slot its number names and takes a reference on it. Null and tabs
// already listed are ignored. Unlike makeTab it does not enter the tab in OwnTabs, so releasing it
// later hides it and leaves it a child.
void QVGUITabControl::addTab(QVGUITab* tab)
{
    if (!tab || std::find(Tabs.begin(), Tabs.end(), tab) != Tabs.end())
        return;
    tab->grab();
    if (tab->getNumber() == -1)
        tab->setNumber(static_cast<s32>(Tabs.size()));
    const s32 number = tab->getNumber();
    if (number < 0)
    {
        // A negative number names no place: the tab goes to the end.
        tab->setNumber(static_cast<s32>(Tabs.size()));
    }
    // Pads with empty slots so tabs can arrive in any order. With 2 slots and number 4, three
    // nulls are added and the tab takes the last of them, leaving slots 2 and 3 for later tabs.
    while (tab->getNumber() >= static_cast<s32>(Tabs.size()))
        Tabs.push_back(nullptr);
    QVGUITab*& place = Tabs[static_cast<std::size_t>(tab->getNumber())];
    if (place)
    {
        // The tab already in the slot gives way to the new one and moves to the end with a
        // matching number. With slots A, B, C and a new tab numbered 1, the result is A, new, C,
        // B.
        QVGUITab* moved = place;
        Tabs.push_back(moved);
        moved->setNumber(static_cast<s32>(Tabs.size()) - 1);
    }
    // The slot is looked up again instead of through the reference above, because the push_back
    // may have moved the vector's storage and left that reference dangling.
    Tabs[static_cast<std::size_t>(tab->getNumber())] = tab;
    if (ActiveTab == -1)
        ActiveTab = tab->getNumber();
    // Also reached when the new tab displaced the active one: the newcomer then becomes the page
    // shown and the displaced page is hidden.
    if (tab->getNumber() == ActiveTab)
        setActiveTab(ActiveTab);
}

// Null stands for an index out of range, an empty slot and a tab whose guard words are no longer
// live, so callers need just one test.
IQVGUITab* QVGUITabControl::getTab(s32 index) const
{
    if (index < 0 || index >= static_cast<s32>(Tabs.size()))
        return nullptr;
    QVGUITab* tab = Tabs[static_cast<std::size_t>(index)];
    return tab && tab->isValid() ? tab : nullptr;
}

// Gives up the list's reference on a tab the caller has already taken out of Tabs. A tab made by
// the control also leaves the children; one added from outside is hidden and remains a child.
void QVGUITabControl::releaseTab(QVGUITab* tab)
{
    if (!tab)
        return;
    auto own = std::find(OwnTabs.begin(), OwnTabs.end(), tab);
    if (own != OwnTabs.end())
    {
        OwnTabs.erase(own);
        // The base version is called directly, as the override would search Tabs again and refresh
        // the scroll buttons for each tab released.
        QVGUIElement::removeChild(tab);
    }
    else
        tab->setVisible(false);
    tab->drop();
}

// The list is emptied by the swap before the first tab is released, so code reached through a
// release sees no tabs rather than half-released ones.
void QVGUITabControl::releaseTabs()
{
    std::vector<QVGUITab*> released;
    released.swap(Tabs);
    for (QVGUITab* tab : released)
        releaseTab(tab);
}

void QVGUITabControl::removeTab(s32 index)
{
    if (index < 0 || index >= static_cast<s32>(Tabs.size()))
        return;
    QVGUITab* tab = Tabs[static_cast<std::size_t>(index)];
    // The slot goes first, so releaseTab works on a tab that is no longer listed, and the indexes
    // after it move down by one.
    Tabs.erase(Tabs.begin() + index);
    releaseTab(tab);
    const s32 count = static_cast<s32>(Tabs.size());
    // The same page stays active under its new index: with tab 3 active, removing tab 1 makes it
    // tab 2.
    if (ActiveTab > index)
        setActiveTab(ActiveTab - 1);
    else if (ActiveTab == index)
    {
        // A neighbour takes the removed page's place: the previous one, else the next.
        const s32 neighbour = index > 0 ? index - 1 : (count > 0 ? 0 : -1);
        // Written before the call because setActiveTab rejects -1, which is the value needed once
        // no tab is left.
        ActiveTab = neighbour;
        if (neighbour >= 0)
            setActiveTab(neighbour);
    }
    layoutScrollButtons();
}

void QVGUITabControl::clear()
{
    // Reset first, so the next tab added becomes active.
    ActiveTab = -1;
    releaseTabs();
    layoutScrollButtons();
}

// Catches tabs that leave through the element tree rather than through removeTab. The list's
// reference is dropped, the slot is closed and the remaining tabs are renumbered to match their
// slots. Children that are not tabs pass straight on to the base class.
void QVGUITabControl::removeChild(IGUIElement* child)
{
    bool removed = false;
    for (auto it = Tabs.begin(); it != Tabs.end();)
    {
        if (*it == child)
        {
            (*it)->drop();
            it = Tabs.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    OwnTabs.erase(std::remove(OwnTabs.begin(), OwnTabs.end(), child), OwnTabs.end());
    if (removed)
        for (std::size_t i = 0; i < Tabs.size(); ++i)
            if (Tabs[i])
                Tabs[i]->setNumber(static_cast<s32>(i));
    QVGUIElement::removeChild(child);
    updateScrollButtons();
}

// Finds the slot by pointer; null and elements that are not listed give false, so an empty slot
// cannot match a null argument.
bool QVGUITabControl::setActiveTab(IGUIElement* tab)
{
    for (std::size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i] && Tabs[i] == tab)
            return setActiveTab(static_cast<s32>(i));
    return false;
}

bool QVGUITabControl::setActiveTab(s32 index)
{
    // A failed switch changes nothing: the page shown and ActiveTab stay in step.
    if (index < 0 || index >= static_cast<s32>(Tabs.size()))
        return false;
    ActiveTab = index;
    // Visibility is set on every listed tab rather than on the old and new one alone, so it comes
    // out right whatever state the pages were in. An empty slot is accepted as the index and
    // leaves no page visible.
    for (std::size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i])
            Tabs[i]->setVisible(static_cast<s32>(i) == ActiveTab);
    // Scrolls back when the active header lies left of the first one drawn: with first header 4
    // and active tab 2, drawing starts at 2. The opposite case, a header cut at the right, is
    // handled in draw.
    if (needsScrolling(0, false))
        CurrentScrollTabIndex = std::min(CurrentScrollTabIndex, ActiveTab);
    else
        CurrentScrollTabIndex = 0;
    return true;
}

// The first tab with exactly this caption wins; without a match the selection stays as it was.
void QVGUITabControl::setActiveTabByCaption(const stringw& caption)
{
    for (std::size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i] && caption == Tabs[i]->getText())
        {
            setActiveTab(static_cast<s32>(i));
            return;
        }
}

// Replaces the whole list with one tab per piece, so data and tooltips set on the old tabs are
// gone and have to be set again afterwards.
void QVGUITabControl::rebuild(const std::vector<stringw>& pieces, bool icons)
{
    const s32 previous = ActiveTab;
    // With -1 makeTab activates the first new tab, which is the fallback when the old index no
    // longer exists.
    ActiveTab = -1;
    releaseTabs();
    for (const stringw& piece : pieces)
    {
        if (icons)
            makeTab(L"", readInteger(piece), -1);
        else
            makeTab(piece, -1, -1);
    }
    // The selection is kept by index, not by caption. With tab 2 active, three new pieces select
    // tab 2 again, while two pieces leave tab 0 active.
    if (previous >= 0 && previous < static_cast<s32>(Tabs.size()))
        setActiveTab(previous);
    layoutScrollButtons();
}

void QVGUITabControl::setText(const stringw& captions)
{
    rebuild(splitPieces(captions, L'|'), false);
    // The base class keeps the unsplit string, so the control's own text is still the full list.
    QVGUIElement::setText(captions);
}

void QVGUITabControl::setIcons(const stringw& icons)
{
    rebuild(splitPieces(icons, L'|'), true);
}

// Pieces go to tabs by position. Surplus pieces are ignored, and tabs beyond the last piece keep
// their old data.
void QVGUITabControl::setUserData(const stringw& data)
{
    const std::vector<stringw> pieces = splitPieces(data, L'|');
    for (std::size_t i = 0; i < pieces.size() && i < Tabs.size(); ++i)
        if (Tabs[i])
            Tabs[i]->setData(pieces[i]);
}

void QVGUITabControl::setTooltips(const stringw& tooltips)
{
    const std::vector<stringw> pieces = splitPieces(tooltips, L'|');
    for (std::size_t i = 0; i < pieces.size() && i < Tabs.size(); ++i)
        if (Tabs[i])
            Tabs[i]->setToolTipText(pieces[i]);
}

void QVGUITabControl::setValue(const stringw& index)
{
    setActiveTab(readInteger(index));
}

void QVGUITabControl::setIconBank(const stringc& name)
{
    IconBankName = name;
    // An empty name means no bank; headerWidth and drawIcon then treat every tab as having no
    // icon.
    replaceHeld(IconBank, name.empty() ? nullptr : Environment->getToolkitSpriteBank(name.c_str()));
}

// --- the tab control: header row and scroll buttons ------------------------------------------------------

irr::gui::IGUIFont* QVGUITabControl::captionFont() const
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (!skin)
        return nullptr;
    irr::gui::IGUIFont* font = skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font));
    return font ? font : skin->getFont(irr::gui::EGDF_DEFAULT);
}

// The index must name a slot; the slot itself may be empty and then counts as a blank caption.
// Measuring, drawing and hit testing share this width, so a change here moves headers and click
// areas together.
s32 QVGUITabControl::headerWidth(s32 index) const
{
    irr::gui::IGUIFont* font = captionFont();
    const QVGUITab* tab = Tabs[static_cast<std::size_t>(index)];
    const wchar_t* caption = tab ? tab->getText() : L"";
    s32 width = (font ? static_cast<s32>(font->getDimension(caption).Width) : 0) + TabExtraWidth;
    if (tab && tab->getIconIndex() >= 0 && IconBank &&
        static_cast<u32>(tab->getIconIndex()) < IconBank->getPositions().size())
    {
        // The icon widens the header only when it would not fit. With an empty caption and
        // TabExtraWidth 20, an icon 18 wide leaves the header at 20, and one 32 wide makes it 34.
        const s32 iconWidth = IconBank->getPositions()[static_cast<u32>(tab->getIconIndex())].getWidth();
        if (iconWidth > width)
            width = iconWidth + 2;
    }
    return width;
}

// Tells whether the headers from start on run past the right edge, less the buttons' width on
// request. For a control from x 100 to 300 with headers of 80, the ends are 182, 262 and 342, so
// three headers need scrolling and two do not. With 50 taken off for buttons the limit is 250 and
// two already overflow. An exact fit does not count as overflow.
bool QVGUITabControl::needsScrolling(s32 start, bool withButtons) const
{
    const s32 count = static_cast<s32>(Tabs.size());
    if (count == 0 || !captionFont())
        return false;
    if (start >= count)
        start = count - 1;
    if (start < 0)
        start = 0;
    const s32 right = AbsoluteRect.LowerRightCorner.X - (withButtons ? ScrollButtonsWidth : 0);
    s32 position = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = start; i < count; ++i)
    {
        position += headerWidth(i);
        if (position > right)
            return true;
    }
    return false;
}

void QVGUITabControl::setTabHeight(s32 height)
{
    TabHeight = std::max(height, 0);
    // Matches layoutScrollButtons, which places two squares of TabHeight side by side.
    ScrollButtonsWidth = 2 * TabHeight;
    updateScrollButtons();
}

void QVGUITabControl::setTabExtraWidth(s32 width)
{
    TabExtraWidth = std::max(width, 0);
    updateScrollButtons();
}

void QVGUITabControl::setTabVerticalAlignment(irr::gui::EGUI_ALIGNMENT alignment)
{
    // Needs both buttons to exist, as it moves them.
    VerticalAlignment = alignment;
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    const s32 size = skin ? std::min(TabHeight, skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH)) : 16;
    // Two buttons plus half a button of spare room: size 16 reserves 40 pixels. In a control 200
    // wide the left button then spans 159 to 175 and the right one 176 to 192. layoutScrollButtons
    // replaces this placement when it next runs.
    ScrollButtonsWidth = static_cast<s32>(static_cast<f32>(size) * 2.5f);
    const s32 width = AbsoluteRect.getWidth();
    const s32 middle = VerticalAlignment == irr::gui::EGUIA_UPPERLEFT
                           ? TabHeight / 2
                           : AbsoluteRect.getHeight() - TabHeight / 2;
    const s32 y = middle - size / 2;
    const s32 upX = width - ScrollButtonsWidth - 1;
    const s32 downX = width + size - ScrollButtonsWidth;
    UpButton->setRelativePosition(recti(upX, y, upX + size, y + size));
    DownButton->setRelativePosition(recti(downX, y, downX + size, y + size));
    updateScrollButtons();
}

// The light refresh for changed widths or positions: it adjusts visibility without moving the
// buttons or touching the scroll index. The exact state comes from layoutScrollButtons.
void QVGUITabControl::updateScrollButtons()
{
    ScrollControl = needsScrolling(0, false);
    if (ScrollControl)
    {
        if (CurrentScrollTabIndex > 0)
            UpButton->setVisible(true);
        DownButton->setVisible(true);
    }
    else
    {
        UpButton->setVisible(false);
        DownButton->setVisible(false);
    }
    // Pages are siblings of the buttons and may have been added after them, so the buttons are
    // brought forward again.
    bringToFront(UpButton);
    bringToFront(DownButton);
}

// Places the buttons against the right edge and sets their visibility from the scroll index. With
// TabHeight 24 and a width of 200, they span 152 to 176 and 176 to 200.
void QVGUITabControl::layoutScrollButtons()
{
    const s32 h = TabHeight;
    const s32 width = AbsoluteRect.getWidth();
    const s32 height = AbsoluteRect.getHeight();
    if (VerticalAlignment == irr::gui::EGUIA_UPPERLEFT)
    {
        UpButton->setRelativePosition(recti(width - 2 * h, 2, width - h, h + 2));
        DownButton->setRelativePosition(recti(width - h, 2, width, h + 2));
    }
    else
    {
        UpButton->setRelativePosition(recti(width - 2 * h, height - h, width - h, height - 1));
        DownButton->setRelativePosition(recti(width - h, height - h, width, height - 1));
    }
    ScrollControl = needsScrolling(0, false);
    if (ScrollControl)
    {
        UpButton->setVisible(CurrentScrollTabIndex > 0);
        // The right button shows only while headers from the first drawn one on still overflow,
        // counted with the room the buttons take.
        DownButton->setVisible(needsScrolling(CurrentScrollTabIndex, true));
    }
    else
    {
        UpButton->setVisible(false);
        DownButton->setVisible(false);
        // Once the whole row fits again, an old scroll offset would leave the first headers out of
        // reach, since both buttons are hidden.
        CurrentScrollTabIndex = 0;
    }
    bringToFront(UpButton);
    bringToFront(DownButton);
}

void QVGUITabControl::updateAbsolutePosition()
{
    QVGUIElement::updateAbsolutePosition();
    // Until the constructor has made the buttons there is nothing to update, and
    // updateScrollButtons uses them without a test.
    if (UpButton)
        updateScrollButtons();
}

s32 QVGUITabControl::bandTop() const
{
    return VerticalAlignment == irr::gui::EGUIA_UPPERLEFT ? AbsoluteRect.UpperLeftCorner.Y + 2
                                                          : AbsoluteRect.LowerRightCorner.Y - TabHeight;
}

s32 QVGUITabControl::bandBottom() const
{
    return VerticalAlignment == irr::gui::EGUIA_UPPERLEFT ? AbsoluteRect.UpperLeftCorner.Y + 2 + TabHeight
                                                          : AbsoluteRect.LowerRightCorner.Y;
}

// Walks the headers from the first one drawn, as draw does, and returns the tab's index or -1.
// Both ends of a header count, so a point on the shared edge of two headers goes to the left one.
s32 QVGUITabControl::headerAt(s32 x) const
{
    s32 position = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = CurrentScrollTabIndex; i < static_cast<s32>(Tabs.size()); ++i)
    {
        if (ScrollControl && position > AbsoluteRect.LowerRightCorner.X)
            break;
        if (!getTab(i))
            continue;
        const s32 width = headerWidth(i);
        if (x >= position && x <= position + width)
            return i;
        position += width;
    }
    return -1;
}

// --- the tab control: input -----------------------------------------------------------------------------

void QVGUITabControl::emitSelection(bool last, s32 index)
{
    const QVGUITab* tab = Tabs[static_cast<std::size_t>(index)];
    // Caption and data are copied before the first signal, so a receiver that changes the tab does
    // not alter what the later signals carry.
    const stringw caption = tab ? tab->getText() : L"";
    const stringw data = tab ? tab->getData() : stringw();
    if (last)
    {
        item_last_selected_text.emit(caption);
        item_last_selected_index.emit(stringw(index));
        item_last_selected_data.emit(data);
        return;
    }
    item_selected_text.emit(caption);
    item_selected_index.emit(stringw(index));
    item_selected_data.emit(data);
    selection_changed.emit();
}

void QVGUITabControl::onHeaderClick(irr::core::position2di point)
{
    // Lets draw scroll until the active header is fully in view. It is set before the tests, so a
    // release that hits no header sets it too.
    ScrollToActive = true;
    if (!AbsoluteRect.isPointInside(point) || point.Y < bandTop() || point.Y > bandBottom())
        return;
    const s32 clicked = headerAt(point.X);
    if (clicked < 0)
        return;
    // Receivers of the signals may drop the control; this reference keeps it alive until the
    // function has finished.
    HeldReference hold(this);
    // The tab being left is reported before the switch, while ActiveTab still names it. A click on
    // the header that is already active sends both groups of signals for the same tab.
    if (ActiveTab >= 0 && ActiveTab < static_cast<s32>(Tabs.size()))
        emitSelection(true, ActiveTab);
    setActiveTab(clicked);
    emitSelection(false, clicked);
}

void QVGUITabControl::onMouseMove(irr::core::position2di point)
{
    if (point.Y < bandTop() || point.Y > bandBottom() || !AbsoluteRect.isPointInside(point))
        return;
    const s32 index = headerAt(point.X);
    if (index < 0)
        return;
    const stringw tooltip = Tabs[static_cast<std::size_t>(index)]->getToolTipText();
    // Passing to a header with another tooltip takes two move events. With "A" showing, the first
    // move over "B" just clears the text; the next finds it empty, stores "B" and shows it.
    if (ToolTipText.empty() || ToolTipText == tooltip)
    {
        ToolTipText = tooltip;
        if (!ToolTipText.empty())
            Services->showToolTip(this, ToolTipText, ToolTipBody, ToolTipImage, ToolTipRect, 0, {-1, -1});
    }
    else
        ToolTipText = L"";
}

bool QVGUITabControl::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const irr::core::position2di point(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        // The press just takes the focus and the event; the tab changes on release, at the point
        // where the button is let go.
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            Services->setFocus(this);
            return true;
        case irr::EMIE_LMOUSE_LEFT_UP:
            Services->removeFocus(this);
            onHeaderClick(point);
            return true;
        case irr::EMIE_MOUSE_MOVED:
            onMouseMove(point);
            // Leaves the switch without returning, so the base class sees mouse moves as well.
            break;
        default:
            break;
        }
    }
    else if (event.EventType == irr::EET_GUI_EVENT &&
             event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED)
    {
        if (event.GUIEvent.Caller == UpButton)
        {
            if (CurrentScrollTabIndex > 0)
                --CurrentScrollTabIndex;
            layoutScrollButtons();
            return true;
        }
        if (event.GUIEvent.Caller == DownButton)
        {
            // Stops at the last tab, and earlier if the headers from the current one on already
            // fit beside the buttons, so the row is not scrolled further than needed.
            if (CurrentScrollTabIndex < static_cast<s32>(Tabs.size()) - 1 &&
                needsScrolling(CurrentScrollTabIndex, true))
                ++CurrentScrollTabIndex;
            layoutScrollButtons();
            return true;
        }
    }
    return QVGUIElement::OnEvent(event);
}

// --- the tab control: drawing ---------------------------------------------------------------------------

void QVGUITabControl::drawHeader(QVGUITab* tab, const recti& frame, bool active, irr::gui::IGUIFont* font,
                                 stringw caption)
{
    auto* skin = static_cast<IQVGUISkin*>(Services->getSkinOfType(kImageSkinType));
    skin->draw3DTabButton(this, active, frame, &AbsoluteClippingRect, VerticalAlignment, getTint());
    font->draw(caption.c_str(), frame, tab->getTextColor(), true, true, &AbsoluteClippingRect);
}

void QVGUITabControl::draw()
{
    if (!IsVisible)
        return;
    // updateAbsolutePosition refreshes visibility but does not place the buttons for a new size,
    // so the layout is redone on the first draw after the rectangle changed.
    if (AbsoluteRect != LastDrawRect)
    {
        layoutScrollButtons();
        LastDrawRect = AbsoluteRect;
    }
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;
    irr::gui::IGUIFont* font = captionFont();
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    if (Tabs.empty() && driver)
        driver->draw2DRectangle(skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), AbsoluteRect,
                                &AbsoluteClippingRect);
    if (!font)
        return;

    const bool onTop = VerticalAlignment == irr::gui::EGUIA_UPPERLEFT;
    recti frame;
    if (onTop)
    {
        frame.UpperLeftCorner.Y = AbsoluteRect.UpperLeftCorner.Y + 2;
        frame.LowerRightCorner.Y = frame.UpperLeftCorner.Y + TabHeight;
    }
    else
    {
        frame.UpperLeftCorner.Y = AbsoluteRect.LowerRightCorner.Y - TabHeight - 1;
        frame.LowerRightCorner.Y = AbsoluteRect.LowerRightCorner.Y - 2;
    }
    s32 limit = AbsoluteRect.LowerRightCorner.X - ScrollButtonsWidth;
    if (CurrentScrollTabIndex > 0)
        limit -= ScrollButtonsWidth;
    s32 position = AbsoluteRect.UpperLeftCorner.X + 2;
    bool rightScrollNeeded = false;
    QVGUITab* activeTab = nullptr;
    recti activeFrame;
    stringw activeCaption;

    for (s32 i = CurrentScrollTabIndex; i < static_cast<s32>(Tabs.size()); ++i)
    {
        QVGUITab* tab = static_cast<QVGUITab*>(getTab(i));
        // Fewer than two pixels left count as no room. With limit 260, a header starting at 259 is
        // not drawn, and the right button is enabled instead.
        if (ScrollControl && position + 2 > limit)
        {
            rightScrollNeeded = true;
            break;
        }
        stringw caption = tab ? tab->getText() : L"";
        s32 width = headerWidth(i);
        if (ScrollControl && position + width > limit)
        {
            rightScrollNeeded = true;
            // The header that crosses the limit is cut to fit: with limit 260 and position 230, a
            // width of 50 becomes 30. The position then equals the limit, so the test above ends
            // the loop at the next tab.
            width = limit - position;
            const s32 cut = font->getCharacterFromPos(caption.c_str(), width);
            // A negative result means the caption ends before the cut, so it is kept whole.
            if (cut >= 0)
                caption = caption.subString(0, static_cast<u32>(cut));
            if (i == ActiveTab)
            {
                // Each frame in which the active header is cut moves the first header on by one,
                // so the row scrolls step by step until the active header fits. The change takes
                // effect in the next draw, as this loop has already started.
                if (ScrollToActive)
                    ++CurrentScrollTabIndex;
            }
            else
                ScrollToActive = false;
        }
        else if (i == ActiveTab)
            ScrollToActive = false;
        frame.UpperLeftCorner.X = position;
        frame.LowerRightCorner.X = position + width;
        position += width;
        if (ScrollControl && width < 0)
            break;
        if (!tab)
            continue;
        if (i == ActiveTab)
        {
            // The active header is held back and drawn after the loop, because its enlarged frame
            // has to cover the edges of its neighbours.
            activeTab = tab;
            activeFrame = frame;
            activeCaption = caption;
            continue;
        }
        drawHeader(tab, frame, false, font, caption);
        drawIcon(tab, frame);
    }

    if (activeTab)
    {
        recti widened = activeFrame;
        widened.UpperLeftCorner.X -= 2;
        widened.LowerRightCorner.X += 2;
        if (onTop)
            widened.UpperLeftCorner.Y -= 2;
        else
            widened.LowerRightCorner.Y += 2;
        drawHeader(activeTab, widened, true, font, activeCaption);
        if (driver)
        {
            // The line between headers and page is drawn in two parts, left and right of the
            // active header, so that header joins its page without a line between. The original
            // frame is used here, not the widened one.
            const s32 y = onTop ? activeFrame.LowerRightCorner.Y - 1 : activeFrame.UpperLeftCorner.Y - 1;
            const SColor colour =
                skin->getColor(onTop ? irr::gui::EGDC_3D_HIGH_LIGHT : irr::gui::EGDC_3D_DARK_SHADOW);
            driver->draw2DRectangle(
                colour, recti(AbsoluteRect.UpperLeftCorner.X, y, activeFrame.UpperLeftCorner.X - 1, y + 1),
                &AbsoluteClippingRect);
            driver->draw2DRectangle(
                colour, recti(activeFrame.LowerRightCorner.X, y, AbsoluteRect.LowerRightCorner.X, y + 1),
                &AbsoluteClippingRect);
        }
        drawIcon(activeTab, widened);
    }
    else if (driver)
    {
        // The line runs the control's whole width, at the bottom as on top.
        const s32 y = onTop ? frame.LowerRightCorner.Y - 1 : frame.UpperLeftCorner.Y - 1;
        const SColor colour =
            skin->getColor(onTop ? irr::gui::EGDC_3D_HIGH_LIGHT : irr::gui::EGDC_3D_DARK_SHADOW);
        driver->draw2DRectangle(
            colour, recti(AbsoluteRect.UpperLeftCorner.X, y, AbsoluteRect.LowerRightCorner.X, y + 1),
            &AbsoluteClippingRect);
    }

    skin->draw3DTabBody(this, Border, FillBackground, AbsoluteRect, &AbsoluteClippingRect, TabHeight,
                        VerticalAlignment, kNeutralTint);
    // Set after the loop, which has found out whether a header was cut or left out at the right
    // and may have moved the scroll index.
    UpButton->setEnabled(CurrentScrollTabIndex > 0);
    DownButton->setEnabled(rightScrollNeeded);
}

void QVGUITabControl::drawIcon(QVGUITab* tab, const recti& frame)
{
    // A tab without an icon has a negative index, and an index beyond the bank's positions is
    // skipped too, the same tests headerWidth makes.
    if (tab->getIconIndex() < 0 || !IconBank ||
        static_cast<u32>(tab->getIconIndex()) >= IconBank->getPositions().size())
        return;
    // The icon stays inside its header: a header cut at the row's end cuts its icon too.
    recti clip = frame;
    // Keeps the icon inside the control's visible area too, not just inside its header.
    clip.clipAgainst(AbsoluteClippingRect);
    IconBank->draw2DSpriteInRect(static_cast<u32>(tab->getIconIndex()), frame, &clip, SColor(255, 255, 255, 255),
                                 0, 0, false, true);
}

// --- the tab control: signals and attributes -------------------------------------------------------------

void QVGUITabControl::registerSignals()
{
    if (!IdName.empty())
    {
        // Remembered for the destructor, which removes the signals under the name they were added
        // with. A control without a name adds none of its own.
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIElement::registerSignals();
}

void QVGUITabControl::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

void QVGUITabControl::serializeAttributes(irr::io::IAttributes* out,
                                          irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addInt("ActiveTab", ActiveTab);
    out->addBool("Border", Border);
    out->addBool("Layered", Layered);
    out->addBool("FillBackground", FillBackground);
    out->addInt("TabHeight", TabHeight);
    // Written as a name from kAlignmentNames, so the order of that table decides what a saved
    // layout means.
    out->addEnum("TabVerticalAlignment", VerticalAlignment, kAlignmentNames);
    out->addString("IconBankName", IconBankName.c_str());
}

void QVGUITabControl::deserializeAttributes(irr::io::IAttributes* in,
                                            irr::io::SAttributeReadWriteOptions* options)
{
    Border = in->getAttributeAsBool("Border");
    FillBackground = in->getAttributeAsBool("FillBackground");
    Layered = in->getAttributeAsBool("Layered");
    // With no active tab, the first one added during loading becomes active; the saved index is
    // applied further down.
    ActiveTab = -1;
    const s32 height = in->getAttributeAsInt("TabHeight");
    // A height of zero or less keeps the current one, so the size taken from the skin survives a
    // value that is not positive.
    if (height > 0)
        setTabHeight(height);
    QVGUIElement::deserializeAttributes(in, options);
    setIconBank(in->getAttributeAsString("IconBankName"));
    // An index that names no slot is refused and leaves the selection as it is.
    setActiveTab(in->getAttributeAsInt("ActiveTab"));
    // Comes after the height because the button size and position are worked out from TabHeight. A
    // missing attribute keeps the current alignment, and so does an unknown name, which is read as
    // -1.
    if (in->existsAttribute("TabVerticalAlignment"))
    {
        const s32 alignment = in->getAttributeAsEnumeration("TabVerticalAlignment", kAlignmentNames);
        if (alignment >= 0)
            setTabVerticalAlignment(static_cast<irr::gui::EGUI_ALIGNMENT>(alignment));
    }
}

} // namespace qvgui

// The token list box's items, line breaking, recalculation, signals and layout attributes. Drawing and
// input are in qvgui_beta_list_box_input.cpp.
#include "gui/widgets/qvgui_beta_list_box.h"

#include "core/process_values.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_animators.h"
#include "gui/widgets/qvgui_scroll_bar.h"

#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUISpriteBank.h>

#include <algorithm>
#include <string>

namespace qvgui::beta
{

namespace
{

// The order matches the ScrollStyle values, since attributes are saved by name and loaded back as
// an index: "added" stands at 2, which is ScrollAdded. The null ends the table, so a new style
// goes in before it and into the enum at the same position.
const c8* const kScrollStyleNames[] = {"manual", "selected", "added", "active", "chatlike", nullptr};
// Indexed by SelectionMode in the same way, with "singleSelection" at 1, and ended by a null.
const c8* const kSelectionModeNames[] = {"notSelectable", "singleSelection", "multiSelection", nullptr};
// Per colour kind: the attribute names of the use flag and the colour.
const c8* const kOverrideNames[irr::gui::EGUI_LBC_COUNT][2] = {{"UseColText", "ColText"},
                                                               {"UseColTextHl", "ColTextHl"},
                                                               {"UseColIcon", "ColIcon"},
                                                               {"UseColIconHl", "ColIconHl"}};

// The two end points of the scroll bar's fade. They differ in alpha alone, so the bar keeps its
// colours while it fades.
const irr::video::SColorf kOpaqueWhite(1.f, 1.f, 1.f, 1.f);
const irr::video::SColorf kTransparentWhite(1.f, 1.f, 1.f, 0.f);

// Wraps unformatted text in one opaque white token. Null text becomes an empty string, so callers
// may pass null.
QVGUITextToken plainToken(const wchar_t* text)
{
    return QVGUITextToken(0, text ? text : L"", irr::video::SColor(255, 255, 255, 255));
}

// The bar's own tint: it inherits the list's, which its effective tint includes.
irr::video::SColorf ownTint(const QVGUIElement& bar, const QVGUIElement& list)
{
    // Divides the list's share out of each channel: an effective alpha of 0.4 under a list alpha
    // of 0.5 gives 0.8 for the bar itself. Where the list's channel is 0 there is nothing to
    // divide by, and the effective value is used unchanged.
    const irr::video::SColorf& effective = bar.getTint();
    const irr::video::SColorf& inherited = list.getTint();
    auto own = [](irr::f32 value, irr::f32 parent) { return parent > 0.f ? value / parent : value; };
    return irr::video::SColorf(own(effective.r, inherited.r), own(effective.g, inherited.g),
                               own(effective.b, inherited.b), own(effective.a, inherited.a));
}

// Guards the indexing of an item's overrideColors, which has EGUI_LBC_COUNT entries.
bool validKind(s32 kind)
{
    return kind >= 0 && kind < irr::gui::EGUI_LBC_COUNT;
}

} // namespace

// Builds the scroll bar at the right edge, as wide as the skin's scroll bar size, or of zero width
// without a skin. The list keeps the reference from new until the destructor drops it.
QVGUIListBox::QVGUIListBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const irr::core::recti& rectangle, bool drawBack, bool drawBorder)
    : IQVGUIListBox(kType, environment, parent, id, rectangle), Environment(environment), DrawBack(drawBack),
      DrawBorder(drawBorder)
{
    setTrackMouseOverChildren(true);
    irr::gui::IGUISkin* skin = environment->getSkin();
    const s32 s = skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 0;
    const s32 w = rectangle.getWidth();
    ScrollBar = new QVGUIScrollBar(false, environment, this, 0, false,
                                   irr::core::recti(w - s, 0, w, rectangle.getHeight()));
    ScrollBar->setSubElement(true);
    ScrollBar->setTabStop(false);
    ScrollBar->setPos(0);
    ScrollBar->setVisible(false);
    // Starts fully transparent, so the first fade in begins from nothing.
    ScrollBar->setTint(kTransparentWhite);
    setNotClipped(false);
    // Runs recalculate, which picks up the skin's font and uses ScrollBar, so the bar has to exist
    // by this point.
    updateAbsolutePosition();
    setTabStop(true);
    setTabOrder(-1);
    updateAbsolutePosition();
}

// Takes the signals out of the registry while they still exist, then releases the scroll bar and
// whichever of the two fonts and the sprite bank are held.
QVGUIListBox::~QVGUIListBox()
{
    // Uses the name stored by registerSignals, so the removal does not depend on IdName still
    // being the same.
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    ScrollBar->drop();
    for (irr::IReferenceCounted* held :
         {static_cast<irr::IReferenceCounted*>(ListFont), static_cast<irr::IReferenceCounted*>(WrapFont),
          static_cast<irr::IReferenceCounted*>(IconBank)})
        if (held)
            held->drop();
}

// --- items -------------------------------------------------------------------------------------------------

stringw QVGUIListBox::fullText(const Item& item) const
{
    // Joins the tokens with nothing between them; the breaks between display lines leave no trace
    // in the text.
    stringw text;
    for (const QVGUITextToken& token : item.tokens)
        text += token.text;
    return text;
}

const wchar_t* QVGUIListBox::getListItem(u32 index) const
{
    // The full text is joined anew; the last one asked for is kept for the caller.
    if (index >= Items.size())
        return nullptr;
    // One buffer serves all lists on the thread. The returned pointer holds until the next call
    // with a valid index, even on another list, so copy the text before asking for a second item.
    static thread_local stringw joined;
    joined = fullText(Items[index]);
    return joined.c_str();
}

// Font selects one of the skin's default fonts. Without a skin the answer is null, and recalculate
// then sets the line height to 0.
irr::gui::IGUIFont* QVGUIListBox::skinFont() const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

void QVGUIListBox::breakLines(Item& item)
{
    // A null WrapFont marks the lines as out of date; the first item broken after that takes the
    // list's current font.
    if (!WrapFont)
        replaceHeld(WrapFont, ListFont);
    // The maximum can only grow here. It shrinks through relayout, which resets it before breaking
    // the items again.
    MaxNaturalWidth = std::max(MaxNaturalWidth, breakIntoLines(item, WrapWidth, WrapFont, item.lines));
}

// Virtual, so a derived list can break items its own way. The width it answers feeds
// MaxNaturalWidth and through it getContentWidth.
u32 QVGUIListBox::breakIntoLines(const Item& item, s32 width, irr::gui::IGUIFont* font,
                                 std::vector<TokenLine>& lines) const
{
    return breakItemLines(item.tokens, width, font, lines);
}

// Follows the icon to its sprite, the sprite's first frame and that frame's rectangle, and leaves
// the column alone if a link in that chain is missing. The column only widens here, until clear()
// sets it back to 0.
void QVGUIListBox::widenForIcon(s32 icon)
{
    if (!IconBank || icon < 0 || static_cast<u32>(icon) >= IconBank->getSprites().size())
        return;
    const irr::gui::SGUISprite& sprite = IconBank->getSprites()[icon];
    if (sprite.Frames.empty())
        return;
    const u32 rectangle = sprite.Frames[0].rectNumber;
    if (rectangle >= IconBank->getPositions().size())
        return;
    ItemsIconWidth = std::max(ItemsIconWidth, IconBank->getPositions()[rectangle].getWidth());
}

s32 QVGUIListBox::addItem(const stringw& text, s32 icon)
{
    return addTokenItem({plainToken(text.c_str())}, icon, true);
}

// Unlike addItem, this also fades the scroll bar in, over the default time and without delay,
// unless the style is chatlike.
s32 QVGUIListBox::addTextItem(const wchar_t* text, s32 icon)
{
    const s32 index = addTokenItem({plainToken(text)}, icon, true);
    if (ScrollStyleValue != ScrollChatlike)
        fadeScrollBar(true, -1, 0);
    return index;
}

// Gives the new item's index. The lines are broken before the item joins the list because
// recalculate adds up line counts and leaves existing lines alone when font and width have not
// changed.
s32 QVGUIListBox::addTokenItem(const std::vector<QVGUITextToken>& tokens, s32 icon, bool useItemColor)
{
    Item item;
    item.tokens = tokens;
    item.icon = icon;
    item.useItemColor = useItemColor;
    breakLines(item);
    Items.push_back(std::move(item));
    widenForIcon(icon);
    recalculate(true);
    // Comes after recalculate, which sets the bar's new maximum. The added and active styles jump
    // to the end; a chatlike list stays where the user scrolled it unless it is at the end.
    if (ScrollStyleValue == ScrollAdded || ScrollStyleValue == ScrollActive ||
        (ScrollStyleValue == ScrollChatlike && ScrollBar->getPos() == ScrollBar->getMax()))
        ScrollBar->setPos(ScrollBar->getMax());
    return static_cast<s32>(Items.size()) - 1;
}

// Replaces the text and its lines; the icon, mark, override colours and selection stay as they
// are.
void QVGUIListBox::setItemTokens(u32 index, const std::vector<QVGUITextToken>& tokens)
{
    if (index >= Items.size())
        return;
    Items[index].tokens = tokens;
    breakLines(Items[index]);
    recalculate(true);
}

void QVGUIListBox::removeItem(u32 index)
{
    if (index >= Items.size())
        return;
    const s32 removed = static_cast<s32>(index);
    // Removing the selected item clears the selection, while removing one above it moves the index
    // up: with 5 selected, removing 2 leaves 4 selected, which is the same item.
    if (Selected == removed)
    {
        Selected = -1;
    }
    else if (Selected > removed)
    {
        --Selected;
        SelectTime = static_cast<std::uint64_t>(GameClock);
    }
    Items.erase(Items.begin() + index);
}

s32 QVGUIListBox::getIcon(u32 index) const
{
    return index < Items.size() ? Items[index].icon : -1;
}

void QVGUIListBox::setSpriteBank(irr::gui::IGUISpriteBank* bank)
{
    replaceHeld(IconBank, bank);
}

// Resets the icon column too, so icons of removed items no longer take width from the text.
void QVGUIListBox::clear()
{
    Items.clear();
    ItemsIconWidth = 0;
    Selected = -1;
    recalculate(true);
}

void QVGUIListBox::setSelected(s32 index)
{
    // An index out of range clears the selection. ensureItemVisible then gets -1 and scrolls to
    // the top, except in the manual and added styles.
    Selected = validIndex(index) ? index : -1;
    SelectTime = static_cast<std::uint64_t>(GameClock);
    ensureItemVisible(Selected);
}

// Turning it on shows the bar at once. Turning it off leaves the bar as it is until a later
// recalculate finds that the items fit.
void QVGUIListBox::setScrollbarAlwaysVisible(bool on)
{
    ScrollbarAlwaysVisible = on;
    if (on)
        ScrollBar->setVisible(true);
}

void QVGUIListBox::setBackgroundColor(const irr::video::SColor& color, bool alsoScrollBar)
{
    BackgroundColor = color;
    UseBackgroundColor = true;
    if (alsoScrollBar)
        ScrollBar->setBackgroundOverrideColor(color);
}

// Clears the flag and keeps the stored colour, which has no effect until setBackgroundColor sets
// the flag again.
void QVGUIListBox::clearBackgroundColor(bool alsoScrollBar)
{
    UseBackgroundColor = false;
    if (alsoScrollBar)
        ScrollBar->clearBackgroundOverrideColor();
}

void QVGUIListBox::setItemOverrideColor(u32 index, s32 colorKind, const irr::video::SColor& color)
{
    if (index < Items.size() && validKind(colorKind))
        Items[index].overrideColors[colorKind] = {true, color};
}

// Sets the same colour for all kinds: text and icon, plain and highlighted.
void QVGUIListBox::setItemOverrideColor(u32 index, const irr::video::SColor& color)
{
    if (index < Items.size())
        for (OverrideColor& entry : Items[index].overrideColors)
            entry = {true, color};
}

void QVGUIListBox::clearItemOverrideColor(u32 index, s32 colorKind)
{
    // Clears the flag alone, so getItemOverrideColor still answers the old colour afterwards.
    if (index < Items.size() && validKind(colorKind))
        Items[index].overrideColors[colorKind].use = false;
}

void QVGUIListBox::clearItemOverrideColor(u32 index)
{
    if (index < Items.size())
        for (OverrideColor& entry : Items[index].overrideColors)
            entry.use = false;
}

bool QVGUIListBox::hasItemOverrideColor(u32 index, s32 colorKind) const
{
    return index < Items.size() && validKind(colorKind) && Items[index].overrideColors[colorKind].use;
}

// Answers the stored colour whether or not it is in use; ask hasItemOverrideColor first to tell
// the two apart. A bad index or kind gives 0, a fully transparent black.
irr::video::SColor QVGUIListBox::getItemOverrideColor(u32 index, s32 colorKind) const
{
    if (index < Items.size() && validKind(colorKind))
        return Items[index].overrideColors[colorKind].color;
    return irr::video::SColor(0);
}

// Maps each override kind to the skin colour for it. An unknown kind or a missing skin gives 0.
irr::video::SColor QVGUIListBox::getItemDefaultColor(s32 colorKind) const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return irr::video::SColor(0);
    switch (colorKind)
    {
    case irr::gui::EGUI_LBC_TEXT:
        return skin->getColor(irr::gui::EGDC_BUTTON_TEXT);
    case irr::gui::EGUI_LBC_TEXT_HIGHLIGHT:
        return skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT);
    case irr::gui::EGUI_LBC_ICON:
        return skin->getColor(irr::gui::EGDC_ICON);
    case irr::gui::EGUI_LBC_ICON_HIGHLIGHT:
        return skin->getColor(irr::gui::EGDC_ICON_HIGH_LIGHT);
    default:
        return irr::video::SColor(0);
    }
}

void QVGUIListBox::appendItemText(u32 index, const wchar_t* text, s32 icon)
{
    if (index >= Items.size())
        return;
    Items[index].tokens.push_back(plainToken(text));
    // The icon is replaced along with the append, so passing -1 takes the item's icon away.
    Items[index].icon = icon;
    if (WordWrap)
        breakLines(Items[index]);
    widenForIcon(icon);
}

// Answers the index actually used, which differs from the one asked for when that lay past the
// end. With item 2 selected, an insert at 2 moves the selection to 3; an empty selection of -1
// stays -1 because the comparison is signed.
s32 QVGUIListBox::insertItem(u32 index, const wchar_t* text, s32 icon)
{
    // An index past the end appends.
    index = std::min<u32>(index, static_cast<u32>(Items.size()));
    Item item;
    item.tokens.push_back(plainToken(text));
    item.icon = icon;
    breakLines(item);
    Items.insert(Items.begin() + index, std::move(item));
    widenForIcon(icon);
    // The selection stays on its item.
    if (Selected >= static_cast<s32>(index))
        ++Selected;
    if (ScrollStyleValue == ScrollAdded || ScrollStyleValue == ScrollActive ||
        ScrollStyleValue == ScrollChatlike)
        ensureItemVisible(static_cast<s32>(index));
    return static_cast<s32>(index);
}

void QVGUIListBox::swapItems(u32 index1, u32 index2)
{
    if (index1 >= Items.size() || index2 >= Items.size())
        return;
    // Whole items trade places, so lines, marks, icons and override colours travel with their
    // text.
    std::swap(Items[index1], Items[index2]);
    // The selection stays on its item.
    if (Selected == static_cast<s32>(index1))
        Selected = static_cast<s32>(index2);
    else if (Selected == static_cast<s32>(index2))
        Selected = static_cast<s32>(index1);
}

void QVGUIListBox::setWordWrap(bool on)
{
    if (on == WordWrap)
        return;
    // Dropping the font makes relayout see a difference from ListFont and break all items again,
    // even though the width may be unchanged.
    replaceHeld(WrapFont, static_cast<irr::gui::IGUIFont*>(nullptr));
    WordWrap = on;
    recalculate(true);
}

void QVGUIListBox::setSelectionMode(s32 mode)
{
    SelectionModeValue = mode;
    // The selection survives only in single selection mode. Marks are not touched by a change of
    // mode.
    if (mode != SingleSelection)
        setSelected(-1);
}

s32 QVGUIListBox::getMarkedCount() const
{
    return static_cast<s32>(
        std::count_if(Items.begin(), Items.end(), [](const Item& i) { return i.marked; }));
}

s32 QVGUIListBox::getNextMarked(s32 after) const
{
    // Begin with -1 and pass each answer back in to walk the marks: with items 1 and 4 marked the
    // answers are 1, 4 and then -1. Values below -1 count as -1.
    for (s32 i = std::max(after, -1) + 1; i < static_cast<s32>(Items.size()); ++i)
        if (Items[i].marked)
            return i;
    return -1;
}

void QVGUIListBox::setItemMarked(u32 index, bool marked)
{
    if (index < Items.size())
        Items[index].marked = marked;
}

bool QVGUIListBox::isItemMarked(u32 index) const
{
    return index < Items.size() && Items[index].marked;
}

void QVGUIListBox::clearMarks()
{
    for (Item& item : Items)
        item.marked = false;
}

void QVGUIListBox::showScrollBar(bool show, bool animate)
{
    // Without animation the fade has a duration of 0, but it still goes through the animator and
    // the recalculation in fadeScrollBar.
    fadeScrollBar(show, animate ? kDefaultFadeMs : 0, 0);
}

s32 QVGUIListBox::getContentHeight(bool force)
{
    recalculate(force);
    // Adds one pixel for the border when it is drawn.
    return TotalHeight + (DrawBorder ? 1 : 0);
}

s32 QVGUIListBox::getContentWidth(bool force)
{
    recalculate(force);
    // The 7 is the margin recalculate takes off: a widest line of 100 with 16 of icons gives 123,
    // and a list 123 wide without a scroll bar wraps at 100 again.
    return static_cast<s32>(MaxNaturalWidth) + ItemsIconWidth + 7;
}

// --- layout
// ---------------------------------------------------------------------------------------------------

s32 QVGUIListBox::linesHeight(std::size_t items) const
{
    // ItemHeight is the height of one display line, not of a whole item. The result is also the
    // top of the item at that index: with 1, 3 and 2 lines at 18 each, linesHeight(2) is 72, where
    // item 2 starts. Counts past the end stop at the last item.
    s32 lines = 0;
    for (std::size_t i = 0; i < items && i < Items.size(); ++i)
        lines += static_cast<s32>(Items[i].lines.size());
    return lines * ItemHeight;
}

void QVGUIListBox::relayout(s32 width)
{
    // Breaking all items is costly, so it happens only when the font or the width differs from the
    // last layout. A null WrapFont, left by setWordWrap or by loading, counts as a different font.
    if (WrapFont != ListFont)
        replaceHeld(WrapFont, ListFont);
    else if (width == WrapWidth)
        return;
    // Set before the loop, because breakLines reads the width from here.
    WrapWidth = width;
    MaxNaturalWidth = 0;
    for (Item& item : Items)
        breakLines(item);
}

// Works out line height, wrap width, total height and scroll range together. It tries the full
// width first; if the lines do not fit, it breaks them again with room left for the scroll bar.
// Without force it goes on only when the skin's font has changed.
void QVGUIListBox::recalculate(bool force)
{
    // Within an update bracket nothing is measured, so a long run of additions costs one pass,
    // made when endUpdate closes the bracket.
    if (UpdateCounter > 0)
        return;
    irr::gui::IGUISkin* skin = Environment->getSkin();
    irr::gui::IGUIFont* font = skinFont();
    if (font != ListFont)
    {
        replaceHeld(ListFont, font);
        // Line height is the font's height for "A" plus 4: a height of 14 gives 18.
        ItemHeight = ListFont ? static_cast<s32>(ListFont->getDimension(L"A").Height) + 4 : 0;
    }
    else if (!force)
    {
        return;
    }
    const s32 w = AbsoluteRect.getWidth();
    const s32 h = AbsoluteRect.getHeight();
    // A list 200 wide with a 16 wide icon column leaves 177 for the text.
    s32 wrap = w - ItemsIconWidth - 7;
    // A first estimate of one line per item. If even that is taller than the list, the trial
    // layout at full width is skipped.
    s32 total = static_cast<s32>(Items.size()) * ItemHeight;
    bool fits = false;
    if (!ScrollbarAlwaysVisible && total <= h)
    {
        relayout(wrap);
        total = linesHeight(Items.size());
        // Wrapping may have added lines, so the estimate is checked again with the real count
        // before the bar is hidden.
        if (total <= h)
        {
            ScrollBar->setVisible(false);
            ScrollBar->setMax(0);
            fits = true;
        }
    }
    if (!fits)
    {
        const s32 s = skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 0;
        // The bar takes its width from the text: 177 with a bar of 16 leaves 161, and narrower
        // lines can raise the total again.
        wrap -= s;
        relayout(wrap);
        total = linesHeight(Items.size());
        // Read before the bar is shown and its maximum changes, since the old end would no longer
        // compare equal afterwards. A hidden bar counts as being at the end, so a chatlike list
        // that overflows for the first time starts at the bottom.
        const bool atEnd = !ScrollBar->isVisible() || ScrollBar->getPos() == ScrollBar->getMax();
        ScrollBar->setVisible(true);
        ScrollBar->setRelativePosition(irr::core::recti(w - s, 0, w, h));
        // The range is the part that does not fit: 500 of lines in a list 200 high scrolls from 0
        // to 300.
        ScrollBar->setMax(total - h);
        if (atEnd && ScrollStyleValue == ScrollChatlike)
            ScrollBar->setPos(total - h);
        if (total > 0)
            ScrollBar->setPageSize(h);
    }
    TotalHeight = total;
    WrapWidth = wrap;
}

void QVGUIListBox::updateAbsolutePosition()
{
    // The base goes first because recalculate measures AbsoluteRect.
    QVGUIElement::updateAbsolutePosition();
    recalculate(true);
}

void QVGUIListBox::ensureItemVisible(s32 index)
{
    // In these two styles the view does not follow the selection.
    if (ScrollStyleValue == ScrollManual || ScrollStyleValue == ScrollAdded)
        return;
    // Brings the item's first line into view, not all of its lines. In a list 100 high with lines
    // of 20, a line at 180 seen from position 0 moves the bar to 100, which puts that line at the
    // bottom edge. No item, -1, means the top.
    const s32 top = index < 0 ? 0 : linesHeight(static_cast<std::size_t>(index));
    const s32 position = ScrollBar->getPos();
    const s32 height = AbsoluteRect.getHeight();
    if (top < position)
        ScrollBar->setPos(top);
    else if (top - position > height - ItemHeight)
        ScrollBar->setPos(top + ItemHeight - height);
}

void QVGUIListBox::fadeScrollBar(bool show, s32 durationMs, s32 delayMs)
{
    // Ends a fade still running so that two do not work on the tint at once. The new one starts
    // from the tint reached so far, so reversing halfway does not jump.
    ScrollBar->removeAnimators();
    const u32 start = static_cast<u32>(GameClock + delayMs);
    auto* animator = new QVGUIAnimatorTint(
        ownTint(*ScrollBar, *this), show ? kOpaqueWhite : kTransparentWhite,
        static_cast<u32>(durationMs < 0 ? kDefaultFadeMs : durationMs), false, false, start);
    ScrollBar->addAnimator(animator);
    // Gives up the reference from new, leaving the animator to the bar.
    animator->drop();
    FadingIn = show;
    // A fade out needs a visible bar as well. The recalculation that follows hides it again if the
    // items fit and the bar need not stay.
    ScrollBar->setVisible(true);
    updateAbsolutePosition();
}

// --- update brackets
// -------------------------------------------------------------------------------------------

void QVGUIListBox::beginUpdate()
{
    QVGUIElement::beginUpdate();
    // Noted for endUpdate to compare with; a nested call overwrites it with the count at that
    // moment.
    CountAtBeginUpdate = static_cast<s32>(Items.size());
}

bool QVGUIListBox::endUpdate()
{
    const bool closed = QVGUIElement::endUpdate();
    if (closed)
    {
        // Makes up for the recalculations skipped while the bracket was open.
        recalculate(true);
        if (ScrollStyleValue == ScrollChatlike && ScrollBar->getPos() == ScrollBar->getMax() &&
            static_cast<s32>(Items.size()) != CountAtBeginUpdate)
            ScrollBar->setPos(ScrollBar->getMax());
    }
    return closed;
}

// --- text slots
// -------------------------------------------------------------------------------------------------

void QVGUIListBox::setText(const stringw& text)
{
    // clear() drops the selection, so it is remembered and put back by index. If the new text has
    // fewer items than that, nothing stays selected.
    const s32 remembered = Selected;
    clear();
    for (const stringw& part : splitPieces(text, L'|'))
        addItem(part, -1);
    if (remembered < static_cast<s32>(Items.size()))
        setSelected(remembered);
    QVGUIElement::setText(text);
}

void QVGUIListBox::setSelectedIndex(const stringw& text)
{
    setSelected(readInteger(text));
}

void QVGUIListBox::setMultiSelectedIndex(const stringw& text)
{
    // An index counts only when a separator follows it: "0|2|" marks items 0 and 2. Indices out of
    // range are skipped, and marks set earlier remain.
    std::vector<stringw> pieces = splitPieces(text, L'|');
    // What follows the last separator is not an index.
    if (!pieces.empty())
        pieces.pop_back();
    for (const stringw& piece : pieces)
    {
        const s32 index = readInteger(piece);
        if (validIndex(index))
            Items[index].marked = true;
    }
}

// --- signals and attributes
// ---------------------------------------------------------------------------------------

void QVGUIListBox::registerSignals()
{
    // An unnamed list adds none of its own signals to the registry. The name is copied so the
    // destructor can remove them later.
    if (!IdName.empty())
    {
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIElement::registerSignals();
}

void QVGUIListBox::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIElement::unregisterSignals();
}

// Adding and removing share this one table, so a new signal needs listing only here. The pointers
// lead into this object, so the entries must go before it does.
NamedSignals QVGUIListBox::ownSignals()
{
    return {{"item_last_selected_text", &item_last_selected_text},
            {"item_last_selected_index", &item_last_selected_index},
            {"item_selected_text", &item_selected_text},
            {"item_selected_index", &item_selected_index},
            {"item_double_clicked_index", &item_double_clicked_index},
            {"selection_changed", &selection_changed}};
}

void QVGUIListBox::serializeAttributes(irr::io::IAttributes* out,
                                       irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("DrawBack", DrawBack);
    // Loading reads this name; both are written so either reader finds the flag.
    out->addBool("DrawBackground", DrawBack);
    out->addBool("DrawBorder", DrawBorder);
    out->addBool("MoveOverSelect", MoveOverSelect);
    // The style indexes the name table, so it must lie within 0 to 4.
    out->addEnum("ScrollStyle", ScrollStyleValue, kScrollStyleNames);
    out->addBool("ScrollbarAlwaysVisible", ScrollbarAlwaysVisible);
    out->addBool("WordWrap", WordWrap);
    out->addEnum("SelectionMode", SelectionModeValue, kSelectionModeNames);
    // Tells the loader how many numbered entries follow; the numbers start at 0, as in "text0" and
    // "UseColText0".
    out->addInt("ItemCount", static_cast<s32>(Items.size()));
    for (std::size_t i = 0; i < Items.size(); ++i)
    {
        const std::string number = std::to_string(i);
        // Items are saved as joined plain text, so token boundaries are lost and an item loads
        // back as a single token. Icons, marks and the selection are not written.
        out->addString(("text" + number).c_str(), fullText(Items[i]).c_str());
        for (s32 kind = 0; kind < irr::gui::EGUI_LBC_COUNT; ++kind)
        {
            const OverrideColor& entry = Items[i].overrideColors[kind];
            out->addBool((kOverrideNames[kind][0] + number).c_str(), entry.use);
            // A colour is written only when in use; the loader reads the flag first and leaves the
            // colour alone when it is off.
            if (entry.use)
                out->addColor((kOverrideNames[kind][1] + number).c_str(), entry.color);
        }
    }
}

void QVGUIListBox::deserializeAttributes(irr::io::IAttributes* in,
                                         irr::io::SAttributeReadWriteOptions* options)
{
    clear();
    DrawBack = in->existsAttribute("DrawBackground") ? in->getAttributeAsBool("DrawBackground")
                                                     : in->getAttributeAsBool("DrawBack");
    DrawBorder = in->getAttributeAsBool("DrawBorder");
    MoveOverSelect = in->getAttributeAsBool("MoveOverSelect");
    ScrollStyleValue = in->getAttributeAsEnumeration("ScrollStyle", kScrollStyleNames);
    ScrollbarAlwaysVisible = in->getAttributeAsBool("ScrollbarAlwaysVisible");
    WordWrap = in->getAttributeAsBool("WordWrap");
    // Makes the next relayout break the lines anew after the settings have changed.
    replaceHeld(WrapFont, static_cast<irr::gui::IGUIFont*>(nullptr));
    SelectionModeValue = in->getAttributeAsEnumeration("SelectionMode", kSelectionModeNames);
    QVGUIElement::deserializeAttributes(in, options);
    const s32 count = in->getAttributeAsInt("ItemCount");
    for (s32 i = 0; i < count; ++i)
    {
        const std::string number = std::to_string(i);
        // Goes through the normal path for adding, so the scroll style loaded above already
        // applies. The answered index is where the override colours belong.
        const u32 index = static_cast<u32>(addItem(in->getAttributeAsStringW(("text" + number).c_str()), -1));
        for (s32 kind = 0; kind < irr::gui::EGUI_LBC_COUNT; ++kind)
        {
            OverrideColor& entry = Items[index].overrideColors[kind];
            entry.use = in->getAttributeAsBool((kOverrideNames[kind][0] + number).c_str());
            if (entry.use)
                entry.color = in->getAttributeAsColor((kOverrideNames[kind][1] + number).c_str());
        }
    }
}

} // namespace qvgui::beta

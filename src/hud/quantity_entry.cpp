/*
 * Shows and edits a whole number split into groups of three digits, and reports how the player
 * closed it. The number, caret and hover live in Edit; this code turns pointer positions into
 * hover answers, passes keys, wheel and clicks on to Edit, and draws what Edit then holds. A
 * visible draw starts with layOut(), which grows the entry, places the children and rebuilds
 * Groups when Edit is dirty or the rectangle changed. hitTest() reads those same Groups, so it
 * answers for the last layout and finds nothing before the first. Closing ends in onClosed().
 */
#include "hud/quantity_entry.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"
#include "rendering/cursor.h"

#include <IGUIFont.h>
#include <IVideoDriver.h>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace qvgui::quantentry
{

namespace
{

constexpr s32 kDigitFont = 11;
constexpr s32 kBoldFont = 5;
constexpr s32 kSmallFont = 6;
constexpr s32 kMargin = 16;
constexpr s32 kGroupGap = 10;
constexpr s32 kButtonWidth = 76;
constexpr s32 kButtonHeight = 28;
constexpr s32 kButtonGap = 8;
constexpr s32 kWheelReach = 40;
constexpr s32 kCaretCursor = 5;
constexpr s32 kWheelCursor = 8;
const irr::video::SColor kDigitColour(0xE0FFFFFF);
const irr::video::SColor kOutOfRangeColour(0xFFC2385A);
// The header starts the four guard words with this same number written out, so a change here needs
// the same change there.
constexpr uint32_t kGuardAlive = 0x55555555u;
constexpr uint32_t kGuardDead = 0xAAAAAAAAu;
const wchar_t* const kInsertHint = L"+[ ]";
const wchar_t* const kWheelHint = L"WHEEL";

irr::gui::EGUI_DEFAULT_COLOR SkinColour(s32 index)
{
    return static_cast<irr::gui::EGUI_DEFAULT_COLOR>(index);
}

// Takes half the size off the centre and then adds the full size, so an odd size loses no pixel: a
// width of 7 around 50 runs from 47 to 54.
irr::core::recti Centred(const irr::core::dimension2du& size, const irr::core::recti& area)
{
    const s32 w = static_cast<s32>(size.Width);
    const s32 h = static_cast<s32>(size.Height);
    const irr::core::position2di centre = area.getCenter();
    return irr::core::recti(centre.X - w / 2, centre.Y - h / 2, centre.X - w / 2 + w, centre.Y - h / 2 + h);
}

} // namespace

// Children are made only when the environment is a QVGUIEnvironment; otherwise their pointers stay
// null, which layOutPanel() and onButton() allow for.
QVGUIQuantityEntry::QVGUIQuantityEntry(IElementEnvironment* environment, IGUIElement* parent,
                                       const irr::core::recti& rectangle, int64_t initial, int64_t minimum,
                                       int64_t maximum, const wchar_t* unit, const wchar_t* prompt,
                                       const wchar_t* confirm, const wchar_t* cancel)
    : QVGUIElement(EQVGUIET_LAST, environment, parent, -1, rectangle), Edit(initial, minimum, maximum),
      Unit(unit != nullptr ? unit : L"")
{
    Edit.setCloser([this](Result result) { onClosed(result); });
    auto* gui = dynamic_cast<QVGUIEnvironment*>(environment);
    if (gui == nullptr)
        return;
    irr::gui::IGUISkin* skin = gui->getSkin();
    const std::wstring promptText = prompt != nullptr ? prompt : L"";
    PromptText = gui->addCustomStaticText(promptText.c_str(), irr::core::recti(), false, true, this);
    PromptText->setSubElement(true);
    PromptText->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    PromptText->setFont(kBoldFont);
    if (skin != nullptr)
        PromptText->setOverrideColor(skin->getColor(SkinColour(14)));
    PromptText->setVisible(!promptText.empty());

    auto addButton = [&](const wchar_t* caption)
    {
        IQVGUIButton* button = gui->addCustomButton(irr::core::recti(), this, -1, caption, L"");
        button->setSubElement(true);
        return button;
    };
    auto addLimitText = [&](int64_t limit)
    {
        QVGUIStaticText* text =
            gui->addCustomStaticText(QuantityValue(limit).formatWithCommas().c_str(), irr::core::recti(), false,
                                     false, this);
        text->setSubElement(true);
        text->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
        text->setFont(kSmallFont);
        if (skin != nullptr)
            text->setOverrideColor(skin->getColor(SkinColour(9)));
        return text;
    };
    CancelButton = addButton(cancel != nullptr ? cancel : L"Cancel");
    ConfirmButton = addButton(confirm != nullptr ? confirm : L"Confirm");
    if (Edit.hasMinimum())
    {
        MinButton = addButton(L"Min");
        MinText = addLimitText(Edit.minimum());
    }
    if (Edit.hasMaximum())
    {
        MaxButton = addButton(L"Max");
        MaxText = addLimitText(Edit.maximum());
    }
    measureFonts();
}

QVGUIQuantityEntry::~QVGUIQuantityEntry()
{
    // The cursor follower holds a bare pointer to the entry, so it has to be unhooked before the
    // memory goes, but only if it is still this entry's.
    if (rendering::CursorFollowerContext() == this)
        rendering::SetCursorFollower(nullptr, nullptr);
    Decoration = nullptr;
    for (volatile uint32_t& word : Guard)
        word = kGuardDead;
}

bool QVGUIQuantityEntry::guardIntact() const
{
    return std::all_of(std::begin(Guard), std::end(Guard), [](uint32_t word) { return word == kGuardAlive; });
}

// Falls back to the skin's default font when the numbered one is missing, and gives null without a
// skin; callers then use fixed or zero sizes or leave the text out.
irr::gui::IGUIFont* QVGUIQuantityEntry::skinFont(s32 index) const
{
    auto* gui = dynamic_cast<QVGUIEnvironment*>(Services);
    irr::gui::IGUISkin* skin = gui != nullptr ? gui->getSkin() : nullptr;
    if (skin == nullptr)
        return nullptr;
    irr::gui::IGUIFont* font = skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(index));
    return font != nullptr ? font : skin->getFont(irr::gui::EGDF_DEFAULT);
}

// Every group gets the room of three letters M plus a bracket on each side, whatever digits it
// shows, so groups keep their width while typing. With MMM 36 wide and a bracket 5 wide, a group
// is 46 wide.
void QVGUIQuantityEntry::measureFonts()
{
    irr::gui::IGUIFont* font = skinFont(kDigitFont);
    if (font == nullptr)
    {
        GroupSize = {60, 20};
        BracketWidth = 6;
        return;
    }
    const irr::core::dimension2du digits = font->getDimension(L"MMM");
    const irr::core::dimension2du bracket = font->getDimension(L"[");
    BracketWidth = static_cast<s32>(bracket.Width);
    GroupSize = {static_cast<s32>(digits.Width) + 2 * BracketWidth, static_cast<s32>(bracket.Height)};
}

void QVGUIQuantityEntry::centerOnParent()
{
    if (Parent == nullptr)
        return;
    const irr::core::recti area = Parent->getAbsolutePosition();
    const s32 x = area.getWidth() / 2;
    const s32 y = area.getHeight() / 2;
    setRelativePosition(irr::core::recti(x, y, x, y));
}

// Stacks prompt, digits and buttons downwards for the given width and works out MinimumSize from
// them. It reads no height of the entry, so layOut() can call it for a width the entry does not
// have yet.
void QVGUIQuantityEntry::layOutPanel(s32 width)
{
    const bool prompted = PromptText != nullptr && PromptText->isVisible();
    s32 promptBottom = kMargin;
    if (prompted)
    {
        // The prompt first gets the final width and a height of one pixel, because its text height
        // depends on where it wraps at that width; the last step of this method gives it the real
        // height.
        PromptText->setRelativePosition(irr::core::recti(kMargin, kMargin, width - kMargin, kMargin + 1));
        promptBottom = kMargin + std::max(PromptText->getTextHeight(), 0);
    }
    PromptRect = irr::core::recti(kMargin, kMargin, width - kMargin, promptBottom);
    const s32 digitsTop = promptBottom + (prompted ? 12 : 0);
    DigitsArea = irr::core::recti(kMargin, digitsTop, width - kMargin, digitsTop + GroupSize.Height + 24);

    const s32 limits = (Edit.hasMinimum() ? 1 : 0) + (Edit.hasMaximum() ? 1 : 0);
    // With both limits there are four buttons and three gaps, 4 x 76 + 3 x 8 = 328; with none, 2 x
    // 76 + 8 = 160.
    const s32 rowWidth = (2 + limits) * kButtonWidth + (1 + limits) * kButtonGap;
    const s32 rowLeft = kMargin + (width - 2 * kMargin - rowWidth) / 2;
    const s32 rowTop = DigitsArea.LowerRightCorner.Y + 8;
    ButtonsRow = irr::core::recti(rowLeft, rowTop, rowLeft + rowWidth, rowTop + (limits != 0 ? 52 : 36));

    const s32 shown = std::max(Edit.shownGroups(), 1);
    // The wider of digits and buttons wins. Three groups of 60 need 3 x 70 - 10 + 30 = 230, less
    // than a button row of 328, so the minimum is 328 + 32 = 360; six groups need 440 and make it
    // 472.
    MinimumSize.Width = std::max(shown * (GroupSize.Width + kGroupGap) - kGroupGap + 30, rowWidth) + 2 * kMargin;
    MinimumSize.Height = ButtonsRow.LowerRightCorner.Y + kMargin;

    const s32 buttonTop = DigitsArea.LowerRightCorner.Y + 16;
    s32 x = rowLeft;
    auto place = [&](IQVGUIButton* button, QVGUIStaticText* text)
    {
        if (button == nullptr)
            return;
        button->setRelativePosition(irr::core::recti(x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight));
        if (text != nullptr)
            text->setRelativePosition(irr::core::recti(x, buttonTop + 34, x + kButtonWidth, buttonTop + 66));
        // Moves on only after a button that exists, so an absent limit leaves no hole in the row.
        x += kButtonWidth + kButtonGap;
    };
    place(MinButton, MinText);
    place(MaxButton, MaxText);
    place(CancelButton, nullptr);
    place(ConfirmButton, nullptr);
    if (prompted)
        PromptText->setRelativePosition(PromptRect);
}

// Group 0 holds the lowest digits and lies rightmost, so the loop runs from right to left. With
// groups 60 wide and the area's centre at 180, three groups take 200 pixels: group 0 spans 220 to
// 280, group 1 150 to 210 and group 2 80 to 140.
void QVGUIQuantityEntry::layOutGroups()
{
    irr::gui::IGUIFont* font = skinFont(kDigitFont);
    const s32 shown = Edit.shownGroups();
    Groups.assign(static_cast<size_t>(std::max(shown, 0)), GroupLayout{});
    const s32 total = shown * GroupSize.Width + std::max(shown - 1, 0) * kGroupGap;
    const s32 left = DigitsArea.getCenter().X - total / 2;
    const s32 bottom = DigitsArea.LowerRightCorner.Y - 12;
    for (s32 g = 0; g < shown; ++g)
    {
        GroupLayout& layout = Groups[static_cast<size_t>(g)];
        const s32 right = left + total - g * (GroupSize.Width + kGroupGap);
        layout.group = irr::core::recti(right - GroupSize.Width, bottom - GroupSize.Height, right, bottom);
        layout.inner = irr::core::recti(layout.group.UpperLeftCorner.X + BracketWidth, layout.group.UpperLeftCorner.Y,
                                        right - BracketWidth, bottom);
        layout.shown = Edit.groupText(g);
        const irr::core::dimension2du size = font != nullptr ? font->getDimension(layout.shown.c_str())
                                                             : irr::core::dimension2du(0, 0);
        layout.text = Centred(size, layout.inner);
        layout.commaGap = irr::core::recti(right, layout.group.UpperLeftCorner.Y, right + kGroupGap, bottom);
        layout.wheelZone = irr::core::recti(layout.group.UpperLeftCorner.X, layout.group.UpperLeftCorner.Y - kWheelReach,
                                            right, bottom + kWheelReach);
        const irr::core::dimension2du comma = font != nullptr ? font->getDimension(L",") : irr::core::dimension2du(0, 0);
        const s32 commaLeft = layout.commaGap.getCenter().X - static_cast<s32>(comma.Width) / 2;
        layout.comma = irr::core::recti(commaLeft, layout.text.UpperLeftCorner.Y, commaLeft + static_cast<s32>(comma.Width),
                                        layout.text.UpperLeftCorner.Y + static_cast<s32>(comma.Height));
        // offsets[k] is the width of the first k characters, measured as one string, which suits
        // fonts with uneven digit widths. A text shorter than k repeats its full width: for 42,
        // offsets 2 and 3 are equal.
        for (size_t k = 0; k < layout.offsets.size(); ++k)
        {
            const std::wstring head = layout.shown.substr(0, std::min(k, layout.shown.size()));
            layout.offsets[k] = font != nullptr ? static_cast<s32>(font->getDimension(head.c_str()).Width) : 0;
        }
        if (Edit.editing() && g == Edit.currentGroup())
        {
            const s32 x = layout.text.UpperLeftCorner.X + layout.offsets[static_cast<size_t>(std::clamp(Edit.caret(), 0, 3))];
            const s32 middle = layout.text.getCenter().Y;
            CaretRect = irr::core::recti(x, middle - 9, x + 1, middle + 9);
        }
    }
    // Cleared last: from here on the groups stand until Edit is marked dirty or the rectangle
    // changes.
    Edit.setDirty(false);
}

void QVGUIQuantityEntry::layOut()
{
    // Has to come first, as MinimumSize.Width in layOutPanel() is worked out from the number of
    // shown groups.
    Edit.refreshShownGroups();
    // The minimum width does not depend on the prompt: lay out for at least that width, so that the prompt
    // wraps as it will be shown.
    layOutPanel(RelativeRect.getWidth());
    layOutPanel(std::max(RelativeRect.getWidth(), MinimumSize.Width));
    // Only lack of room counts, so the entry grows when groups are added but is not shrunk here
    // when they go.
    const s32 missingWidth = std::max(MinimumSize.Width - RelativeRect.getWidth(), 0);
    const s32 missingHeight = std::max(MinimumSize.Height - RelativeRect.getHeight(), 0);
    if (missingWidth != 0 || missingHeight != 0)
    {
        irr::core::recti grown = RelativeRect;
        // Half of the growth goes to each side, the odd pixel to the right or bottom, so the
        // centre stays put: 5 missing pixels move the left edge by 2 and the right edge by 3. An
        // entry that starts as an empty rectangle thus opens around its point.
        grown.UpperLeftCorner.X -= missingWidth / 2;
        grown.UpperLeftCorner.Y -= missingHeight / 2;
        grown.LowerRightCorner.X += missingWidth - missingWidth / 2;
        grown.LowerRightCorner.Y += missingHeight - missingHeight / 2;
        setRelativePosition(grown);
    }
    if (AbsoluteRect != LaidOutRect)
    {
        layOutPanel(RelativeRect.getWidth());
        LaidOutRect = AbsoluteRect;
        Edit.setDirty(true);
    }
    if (Edit.dirty())
        layOutGroups();
}

std::array<int32_t, 3> QVGUIQuantityEntry::hitTest(irr::core::position2di point) const
{
    if (Groups.empty())
        return {kHoverNone, 0, 0};
    const irr::core::position2di p = point - AbsoluteRect.UpperLeftCorner;
    if (DigitsArea.isPointInside(p))
    {
        if (p.X < Groups.back().group.UpperLeftCorner.X)
            return {kHoverLeftOfGroups, 0, 0};
        if (p.X >= Groups.front().group.LowerRightCorner.X)
            return {kHoverRightOfGroups, 0, 0};
        for (size_t g = 0; g < Groups.size(); ++g)
        {
            const GroupLayout& layout = Groups[g];
            const auto group = static_cast<int32_t>(g);
            if (layout.group.isPointInside(p))
            {
                if (p.X < layout.text.UpperLeftCorner.X)
                    return {kHoverLeftOfText, group, -1};
                if (layout.text.isPointInside(p))
                {
                    const s32 x = p.X - layout.text.UpperLeftCorner.X;
                    const size_t boundaries = std::min(layout.shown.size(), layout.offsets.size() - 1) + 1;
                    int32_t nearest = 0;
                    // Picks the caret place nearest to the pointer. With offsets 0, 10, 20, 30 and
                    // x = 14 the distances are 14, 4, 6, 16, which gives 1; a tie keeps the left
                    // place.
                    for (size_t k = 1; k < boundaries; ++k)
                        if (std::abs(layout.offsets[k] - x) < std::abs(layout.offsets[static_cast<size_t>(nearest)] - x))
                            nearest = static_cast<int32_t>(k);
                    return {kHoverGroupText, group, nearest};
                }
                if (p.X >= layout.text.LowerRightCorner.X)
                    return {kHoverRightOfText, group, -1};
                return {kHoverWheelZone, group, -1};
            }
            if (layout.commaGap.isPointInside(p))
                return {kHoverCommaGap, group, -1};
            if (layout.wheelZone.isPointInside(p))
                return {kHoverWheelZone, group, -1};
        }
        return {kHoverNone, 0, 0};
    }
    // The zones reach 40 pixels past the digits and the area only 12, so 28 pixels above and below
    // the area still count for the wheel.
    for (size_t g = 0; g < Groups.size(); ++g)
        if (Groups[g].wheelZone.isPointInside(p))
            return {kHoverWheelZone, static_cast<int32_t>(g), -1};
    return {kHoverNone, 0, 0};
}

// Stores the hover in Edit, where it stays for the wheel events that follow, which get no hit test
// of their own, and derives the cursor and hint from it.
void QVGUIQuantityEntry::onPointerMoved(irr::core::position2di point)
{
    const auto [kind, group, character] = hitTest(point);
    Edit.setHover(kind, group, character);
    Decoration = nullptr;
    s32 cursor = Cursor;
    if (kind == kHoverGroupText)
        cursor = kCaretCursor;
    else if (kind >= kHoverCommaGap && kind <= kHoverRightOfGroups)
    {
        // The range test above rests on the order of the HoverKind values, so a kind put between
        // its two ends would get this cursor too.
        cursor = kCaretCursor;
        if (Edit.insertionGroup() >= 0)
            Decoration = kInsertHint;
    }
    else if (kind == kHoverWheelZone)
    {
        cursor = kWheelCursor;
        Decoration = kWheelHint;
    }
    // Over group text the follower stays hooked up; DrawDecoration() then sees a null Decoration
    // and draws nothing.
    if (Decoration != nullptr)
        rendering::SetCursorFollower(&QVGUIQuantityEntry::DrawDecoration, this);
    else if (kind == kHoverNone && rendering::CursorFollowerContext() == this)
        rendering::SetCursorFollower(nullptr, nullptr);
    if (ICursorSelector* selector = Services->getCursorSelector())
        selector->SetCursor(cursor);
}

void QVGUIQuantityEntry::DrawDecoration(void* context, int32_t, int32_t x, int32_t y)
{
    auto* entry = static_cast<QVGUIQuantityEntry*>(context);
    if (!entry->guardIntact())
    {
        LOG(ERROR) << "Invalid drawcursordecoration call...";
        return;
    }
    if (entry->Decoration == nullptr)
        return;
    if (irr::gui::IGUIFont* font = entry->skinFont(kSmallFont))
        font->draw(entry->Decoration, irr::core::recti(x + 12, y + 12, x + 112, y + 112),
                   irr::video::SColor(0xFFFFFFFF), false, false);
}

bool QVGUIQuantityEntry::onButton(const IGUIElement* caller)
{
    // The Min and Max buttons may be null, so a null caller would match one of them below.
    if (caller == nullptr)
        return false;
    if (caller == CancelButton)
        Edit.close(kCancelled);
    else if (caller == ConfirmButton)
        Edit.close(kConfirmed);
    else if (caller == MinButton || caller == MaxButton)
    {
        Edit.setToLimit(caller == MaxButton);
        // Takes the keyboard focus from the button just clicked, so that typing goes on in the
        // entry.
        Services->setFocus(this);
    }
    else
        return false;
    return true;
}

bool QVGUIQuantityEntry::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);
    // Closing takes the entry off its parent: keep it alive to the end of its own handling.
    grab();
    bool taken = false;
    switch (event.EventType)
    {
    case irr::EET_GUI_EVENT:
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED)
            taken = onButton(event.GUIEvent.Caller);
        break;
    case irr::EET_MOUSE_INPUT_EVENT:
    {
        const irr::core::position2di point(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
        {
            // Tested afresh, because a press may come without a move to this point before it.
            const auto [kind, group, character] = hitTest(point);
            Edit.setHover(kind, group, character);
            Edit.leftPressed();
            Services->setFocus(this);
            taken = true;
            break;
        }
        case irr::EMIE_MOUSE_MOVED:
            onPointerMoved(point);
            taken = true;
            break;
        case irr::EMIE_MOUSE_WHEEL:
            taken = Edit.wheel(event.MouseInput.Wheel);
            break;
        default:
            break;
        }
        break;
    }
    case irr::EET_KEY_INPUT_EVENT:
        if (event.KeyInput.PressedDown)
            taken = Edit.keyPressed(event.KeyInput.Key, event.KeyInput.Char, event.KeyInput.Shift,
                                    event.KeyInput.Control);
        break;
    default:
        break;
    }
    if (!taken)
        taken = QVGUIElement::OnEvent(event);
    // May delete the entry if it was closed meanwhile, so the answer is held in a local and no
    // member is touched after this.
    drop();
    return taken;
}

// The listeners run first, while result() and value() can still be read, and the entry leaves its
// parent last. The grab keeps it alive even if a listener removes it.
void QVGUIQuantityEntry::onClosed(Result)
{
    grab();
    result_signal.emit(this);
    if (Receiver)
    {
        // Moved to a local first, so the function being run does not hang on the member, which the
        // receiver may set anew.
        const auto receiver = std::move(Receiver);
        receiver(*this);
    }
    if (rendering::CursorFollowerContext() == this)
        rendering::SetCursorFollower(nullptr, nullptr);
    Decoration = nullptr;
    remove();
    drop();
}

void QVGUIQuantityEntry::draw()
{
    if (!IsVisible)
        return;
    // May move and grow the entry, so it comes before AbsoluteRect is used below.
    layOut();
    auto* gui = dynamic_cast<QVGUIEnvironment*>(Services);
    irr::video::IVideoDriver* driver = gui != nullptr ? gui->getVideoDriver() : nullptr;
    auto* skin = gui != nullptr ? dynamic_cast<IQVGUISkin*>(gui->getSkin()) : nullptr;
    if (driver == nullptr || skin == nullptr)
        return;
    skin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect,
                                   irr::video::SColorf(0.1f, 1.0f, 1.0f, 1.0f));
    irr::core::recti digits = DigitsArea + AbsoluteRect.UpperLeftCorner;
    skin->draw3DSunkenPane(this, skin->getColor(SkinColour(1)), false, true, digits, &AbsoluteClippingRect,
                           irr::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f));

    // Comes before rangeState() so that the colour fits the value after it. The digits drawn below
    // are still the texts layOut() stored in Groups.
    Edit.enforceRange();
    const irr::video::SColor colour = Edit.rangeState() == kInRange ? kDigitColour : kOutOfRangeColour;
    irr::gui::IGUIFont* font = skinFont(kDigitFont);
    if (font != nullptr)
    {
        const irr::core::position2di origin = AbsoluteRect.UpperLeftCorner;
        const irr::video::SColor bracketColour = skin->getColor(SkinColour(3));
        for (size_t g = 0; g < Groups.size(); ++g)
        {
            const GroupLayout& layout = Groups[g];
            // Centred in the same inner rectangle that layOutGroups() used to work out
            // layout.text, so hitTest() finds the characters where they are drawn.
            font->draw(layout.shown.c_str(), layout.inner + origin, colour, true, true, &AbsoluteClippingRect);
            if (static_cast<int32_t>(g) == Edit.currentGroup())
            {
                irr::core::recti left = layout.group + origin;
                left.LowerRightCorner.X = left.UpperLeftCorner.X + BracketWidth;
                irr::core::recti right = layout.group + origin;
                right.UpperLeftCorner.X = right.LowerRightCorner.X - BracketWidth;
                font->draw(L"[", left, bracketColour, false, true, &AbsoluteClippingRect);
                font->draw(L"]", right, bracketColour, false, true, &AbsoluteClippingRect);
            }
            if (g != 0)
                font->draw(L",", layout.comma + origin, colour, true, false, &AbsoluteClippingRect);
        }
        if (Edit.editing())
        {
            // GameClock modulo 1000 times about 2 pi / 1000 makes one cosine wave per 1000 clock
            // units: alpha is 1 at 0 and near 0 at 250. The modulo also keeps the number small, so
            // the float loses no precision.
            const float alpha = std::cos(static_cast<float>(GameClock % 1000) * 0.0062832f);
            driver->draw2DRectangle(irr::video::SColorf(1.0f, 1.0f, 1.0f, alpha).toSColor(), CaretRect + origin,
                                    &AbsoluteClippingRect);
        }
    }
    QVGUIElement::draw();
}

QVGUIQuantityEntry* OpenQuantityEntry(IElementEnvironment& environment, IGUIElement* parent, int64_t initial,
                                      int64_t minimum, int64_t maximum, const wchar_t* unit, const wchar_t* prompt,
                                      const wchar_t* confirm, std::function<void(bool, int64_t)> done)
{
    if (parent == nullptr)
        parent = environment.getRootGUIElement();
    auto* entry = new QVGUIQuantityEntry(&environment, parent, irr::core::recti(), initial, minimum, maximum, unit,
                                         prompt, confirm, L"Cancel");
    // An empty done is not wrapped, as calling it on closing would throw.
    if (done)
        entry->setReceiver([done = std::move(done)](QVGUIQuantityEntry& closed)
                           { done(closed.result() == kConfirmed, closed.value()); });
    entry->centerOnParent();
    if (parent != nullptr)
        parent->bringToFront(entry);
    environment.setFocus(entry);
    // Hands the entry over to its parent: the returned pointer owns nothing and is good only until
    // the entry closes.
    entry->drop();
    return entry;
}

} // namespace qvgui::quantentry

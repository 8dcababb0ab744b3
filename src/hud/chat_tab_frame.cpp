/*
 * Owns the chat tabs, changes their state and turns mouse and keyboard events into those changes.
 * Mouse events go through hitTest, which reads the rectangles of the last layout; a press selects,
 * pins, closes or scrolls, and moving far enough with the button held starts a drag. State changes
 * set layoutDirty_ and tabsChanged_, which the next draw answers with a layout and one report to
 * the listeners. Pinning must keep pinnedCount_, the tabs' flags and the pinned names in the
 * dialog layout in step.
 */
#include "hud/chat_tab_frame.h"

#include "gui/input/input_device_manager.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/chat_tab_drawing.h"
#include "rendering/cursor.h"
#include "services/logic_manager.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <algorithm>

namespace qvgui::chatframe
{
namespace
{

using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;

const SColor kWhite(0xFFFFFFFF);
const SColor kBlack(0xFF000000);
const SColor kRed(0xFFFF0000);
constexpr irr::s32 kDragCursor = 7;
constexpr irr::s32 kHandCursor = 1;
// Squared pixels: a move of 6 across and 8 down gives 36 + 64 = 100 and just starts a drag.
constexpr irr::s32 kDragThresholdSquared = 100;
constexpr irr::u32 kRepeatInterval = 49;
constexpr irr::s32 kTabFont = 9;
// Skin colour numbers of the four base colours.
constexpr irr::s32 kSkinChatFrame = 22;

// Indexes both kSpriteNames and spriteIndex_. The drawing code uses the same positions as plain
// numbers (0 for the left corner up to 11 for the right scroll button), so reordering entries
// means changing those too.
enum Sprite
{
    kCornerLeft,
    kCornerRight,
    kChevronLeft,
    kChevronRight,
    kEdgeLeft,
    kEdgeRight,
    kIndicatorUnlit,
    kIndicatorLit,
    kCloseButton,
    kFocusArrow,
    kScrollLeft,
    kScrollRight,
    kSpriteCount
};
constexpr const char* kSpriteNames[kSpriteCount] = {
    "frame_corner_left",       "frame_corner_right",       "chevron_left",           "chevron_right",
    "inactive_tab_edge_left",  "inactive_tab_edge_right",  "activity_indicator_unlit", "activity_indicator_lit",
    "tab_close_button",        "focus_arrow",              "scroll_button_left",     "scroll_button_right"};

// An index of -1, a sprite without frames or a frame naming a rectangle out of range gives a zero
// size, so the layout still works without images.
irr::core::dimension2di SpriteSize(QVGUISpriteBank* bank, irr::s32 index)
{
    if (bank == nullptr || index < 0 || static_cast<irr::u32>(index) >= bank->getSprites().size() ||
        bank->getSprites()[index].frames.empty())
        return {0, 0};
    const irr::u32 rect = bank->getSprites()[index].frames[0].rectNumber;
    if (rect >= bank->getPositions().size())
        return {0, 0};
    const recti& r = bank->getPositions()[rect];
    return {r.getWidth(), r.getHeight()};
}

} // namespace

// A rectangle added to the record has to be added to this list as well, or it stays behind when
// the strip is placed or scrolled.
void TabLayoutRecord::move(irr::s32 dx, irr::s32 dy)
{
    for (recti* rect : {&tab, &leftEdge, &rightEdge, &middle, &bottomLine, &text, &close})
        *rect += position2di(dx, dy);
}

// Hidden tabs are left out, which is how a dragged tab disappears from its strip. The order of the
// frame's list is kept.
void ChatTabPositioner::collect(const std::vector<ChatTab*>& all, bool pinned)
{
    tabs.clear();
    for (ChatTab* tab : all)
        if (tab->shown && tab->pinned == pinned)
            tabs.push_back(tab);
}

// Shifts the tabs and separators for scrolling, but not area, bounds or rowRects. Shifts don't add
// up over layouts, because measure() resets a record before it is placed again.
void ChatTabPositioner::move(irr::s32 dx, irr::s32 dy)
{
    for (ChatTab* tab : tabs)
    {
        tab->pinnedRecord.move(dx, dy);
        tab->unpinnedRecord.move(dx, dy);
    }
    for (recti& separator : separators)
        separator += position2di(dx, dy);
}

// f is the weight of x: 1 gives x and 0 gives y. Results are cut, not rounded: 50 mixed with 255
// at 0.5 is 152.5 and becomes 152.
SColor MixColour(SColor x, SColor y, float f)
{
    const auto mix = [f](irr::u32 a, irr::u32 b)
    { return static_cast<irr::u32>(static_cast<float>(a) * f + static_cast<float>(b) * (1.f - f)); };
    return SColor(mix(x.getAlpha(), y.getAlpha()), mix(x.getRed(), y.getRed()), mix(x.getGreen(), y.getGreen()),
                  mix(x.getBlue(), y.getBlue()));
}

SColor FlashColour(irr::u32 now, irr::u32 start, SColor base, SColor flash)
{
    // The unsigned difference stays right when the clock wraps. A start that lies in the future
    // gives a huge age and so the plain base colour.
    const irr::u32 age = now - start;
    if (age >= kFlashLength)
        return base;
    // The square makes the fade start slowly: after 500 ms f is 0.25, so three quarters of the
    // flash colour are still there.
    const float f = static_cast<float>(age) * static_cast<float>(age) * 1e-6f;
    return MixColour(base, flash, f);
}

QVGUIChatFrame::QVGUIChatFrame(IElementEnvironment* environment, irr::gui::IGUIElement* parent, const recti& rect)
    : QVGUIElement(EQVGUIET_LAST, environment, parent, -1, rect)
{
    // Marks each sprite as not found; drawSprite skips negative indexes, so a frame without a
    // sprite bank still draws its rectangles and text.
    std::fill(std::begin(spriteIndex_), std::end(spriteIndex_), -1);
    colours_.frame = SColor(0xFF32899C);
    colours_.unpinnedTab = SColor(0xFF134350);
    colours_.focusHighlight = SColor(0xFFFFFFFF);
    colours_.activityHighlight = SColor(0xFFDA5700);
    // The fixed colours above stand when there is no skin, and also for any skin colour that is
    // zero, since setBaseColours skips those.
    irr::gui::IGUISkin* skin = environment != nullptr ? environment->getEngineEnvironment()->getSkin() : nullptr;
    if (skin != nullptr)
    {
        const auto colour = [skin](irr::s32 n) { return skin->getColor(static_cast<irr::gui::EGUI_DEFAULT_COLOR>(n)); };
        setBaseColours(colour(kSkinChatFrame), colour(kSkinChatFrame + 1), colour(kSkinChatFrame + 2),
                       colour(kSkinChatFrame + 3));
    }
    loadSprites();
    // Needed when no skin was there and setBaseColours did not run. setShade comes after the base
    // colours because it computes the background from the frame colour.
    deriveColours();
    setShade(1.f);
}

QVGUIChatFrame::~QVGUIChatFrame()
{
    // The cursor must not draw a frame that is gone (a layout reload, a return to the login screen).
    if (rendering::CursorFollowerContext() == this)
        rendering::SetCursorFollower(nullptr, nullptr);
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment()))
        toolkit->releaseMouse(this);
    // The frame owns its tabs. No tabClosed goes out here, so listeners must not count on it when
    // the whole frame goes.
    for (ChatTab* tab : tabs_)
        delete tab;
    // Gives back the reference taken by grab() in loadSprites.
    if (sprites_ != nullptr)
        sprites_->drop();
}

irr::u32 QVGUIChatFrame::now()
{
    return getElementEnvironment() != nullptr ? getElementEnvironment()->getGameTime() : 0;
}

void QVGUIChatFrame::loadSprites()
{
    auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment());
    if (toolkit == nullptr)
        return;
    sprites_ = toolkit->getToolkitSpriteBank("chat");
    // The bank is looked up by name first, so the atlas is loaded only when the toolkit has no
    // such bank yet.
    if (sprites_ == nullptr)
    {
        sprites_ = toolkit->addEmptyToolkitSpriteBank("chat");
        if (sprites_ != nullptr)
            sprites_->loadAtlas("UI/Images/Chat/chat.txa", false);
    }
    if (sprites_ == nullptr)
        return;
    sprites_->grab();
    for (int i = 0; i < kSpriteCount; ++i)
        spriteIndex_[i] = sprites_->getSpriteIndex(kSpriteNames[i]);
    sizes_.corner = SpriteSize(sprites_, spriteIndex_[kCornerLeft]);
    sizes_.chevron = SpriteSize(sprites_, spriteIndex_[kChevronLeft]);
    sizes_.edge = SpriteSize(sprites_, spriteIndex_[kEdgeLeft]);
    sizes_.close = SpriteSize(sprites_, spriteIndex_[kCloseButton]);
    sizes_.arrow = SpriteSize(sprites_, spriteIndex_[kFocusArrow]);
    sizes_.scroll = SpriteSize(sprites_, spriteIndex_[kScrollLeft]);
}

// ---- The model.

ChatTab* QVGUIChatFrame::findTab(const std::wstring& name) const
{
    // Names are compared exactly, and addTab relies on this to keep them unique.
    for (ChatTab* tab : tabs_)
        if (tab->name == name)
            return tab;
    return nullptr;
}

// Creates the tab or resets the one that already has this name. Either way it comes back hidden
// and unpinned, so the caller has to show or pin it afterwards.
ChatTab* QVGUIChatFrame::addTab(const std::wstring& name, const std::wstring& caption, irr::s32 sortKey,
                                bool writable, bool closable, bool whisper, SColor colour)
{
    ChatTab* tab = findTab(name);
    if (tab == nullptr)
    {
        tab = new ChatTab;
        tab->owner = this;
        tab->name = name;
        tab->caption = caption;
        tab->sortKey = sortKey;
        tab->writable = writable;
        tab->closable = closable;
        tab->whisper = whisper;
        tab->colour = colour;
        const irr::u32 time = now();
        // One millisecond before seenTime, so hasNews() starts out false: the signed difference is
        // -1.
        tab->activityTime = time - 1;
        tab->seenTime = time;
        // Half the clock range back, the farthest from a running flash. With 0 instead, a tab
        // created in the clock's first second would flash.
        tab->alertTime = time - 0x80000000u;
        tabs_.push_back(tab);
        sortTabs();
    }
    tab->caption = caption;
    setTabSortKey(tab, sortKey);
    // For a known tab this also takes its name out of the dialog layout's pinned list and may move
    // the selection to another pinned tab.
    unpinTab(tab);
    tab->shown = false;
    if (tab->writable != writable)
    {
        tab->writable = writable;
        if (!writable && tab == current_)
        {
            // Cleared first, because chooseReplacement leaves current_ alone when it finds no
            // pinned tab, and this tab would then stay selected.
            current_ = nullptr;
            chooseReplacement(tab);
        }
    }
    tab->closable = closable;
    tab->whisper = whisper;
    tab->colour = colour;
    markChanged();
    return tab;
}

// Deletes the tab, so pointers to it are dead once this returns true. An unknown or null pointer
// gives false. Unlike unpinTab, it leaves the name of a pinned tab in the dialog layout.
bool QVGUIChatFrame::removeTab(ChatTab* tab)
{
    const auto found = std::find(tabs_.begin(), tabs_.end(), tab);
    if (found == tabs_.end())
        return false;
    // The drag has to end while the tab is still alive and listed, since endDrag shows it again
    // and clears dragged_.
    if (tab == dragged_)
        endDrag(false);
    if (tab->pinned)
        --pinnedCount_;
    tabs_.erase(found);
    if (tab == current_)
    {
        current_ = nullptr;
        chooseReplacement(tab);
    }
    // The tab is already out of tabs_ here, so a listener that calls findTab with its name gets
    // null.
    tabClosed.emit(tab);
    if (hover_.tab == tab)
        hover_ = {};
    // Otherwise the next mouse move with the button down could start a drag on the deleted tab.
    if (press_.tab == tab)
        press_ = {};
    delete tab;
    markChanged();
    return true;
}

// Null is allowed and leaves no tab current.
void QVGUIChatFrame::selectTab(ChatTab* tab)
{
    if (tab == current_)
        return;
    const irr::u32 time = now();
    if (current_ != nullptr)
    {
        current_->seenTime = time;
        // Pinned tabs share one merged view, so leaving any of them means the lines of all of them
        // have been seen.
        if (current_->pinned)
            for (ChatTab* other : tabs_)
                if (other->pinned)
                    other->seenTime = time;
    }
    current_ = tab;
    if (tab != nullptr)
        tab->seenTime = time;
    markChanged();
}

// Takes the first shown pinned tab in strip order; an unpinned one is never chosen. Callers clear
// current_ beforehand, so it stays null when there is no candidate.
void QVGUIChatFrame::chooseReplacement(ChatTab* left)
{
    for (ChatTab* tab : tabs_)
        if (tab != left && tab->pinned && tab->shown)
        {
            selectTab(tab);
            return;
        }
    markChanged();
}

void QVGUIChatFrame::pinTab(ChatTab* tab)
{
    if (tab == nullptr || tab->pinned)
        return;
    tab->pinned = true;
    tab->seenTime = now();
    ++pinnedCount_;
    // A pinned tab becomes current only if nothing else is; selectTab then sets the change flag
    // itself.
    if (current_ != nullptr)
        tabsChanged_ = true;
    else
        selectTab(tab);
    layoutDirty_ = true;
    if (LogicManager* logic = LogicManager::GetLogicManager())
    {
        std::vector<std::wstring>& names = logic->GetDialogLayout().pinnedChatTabs;
        // Checked first so that restoring pins from this very list doesn't add the names twice.
        if (std::find(names.begin(), names.end(), tab->name) == names.end())
            names.push_back(tab->name);
    }
}

void QVGUIChatFrame::forgetPinnedName(const std::wstring& name)
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        std::erase(logic->GetDialogLayout().pinnedChatTabs, name);
}

void QVGUIChatFrame::unpinTab(ChatTab* tab)
{
    if (tab == nullptr || !tab->pinned)
        return;
    tab->pinned = false;
    --pinnedCount_;
    // The merged view no longer holds this tab, so the selection passes to another pinned tab or
    // to none.
    if (tab == current_)
    {
        current_ = nullptr;
        chooseReplacement(tab);
    }
    markChanged();
    forgetPinnedName(tab->name);
}

void QVGUIChatFrame::unpinAll()
{
    const bool currentWasPinned = current_ != nullptr && current_->pinned;
    // The flags go before the replacement is looked for, so none is found: if the current tab was
    // pinned, no tab is current afterwards. An unpinned current tab stays.
    for (ChatTab* tab : tabs_)
        tab->pinned = false;
    pinnedCount_ = 0;
    if (currentWasPinned)
    {
        ChatTab* left = current_;
        current_ = nullptr;
        chooseReplacement(left);
    }
    markChanged();
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->GetDialogLayout().pinnedChatTabs.clear();
}

// Leaves the selection alone: a hidden tab can still be current. Asking for the state it already
// has causes no layout and no report.
void QVGUIChatFrame::setTabShown(ChatTab* tab, bool shown)
{
    if (tab == nullptr || tab->shown == shown)
        return;
    tab->shown = shown;
    markChanged();
}

void QVGUIChatFrame::setTabSortKey(ChatTab* tab, irr::s32 key)
{
    if (tab == nullptr || tab->sortKey == key)
        return;
    tab->sortKey = key;
    sortTabs();
    markChanged();
}

void QVGUIChatFrame::sortTabs()
{
    // Stable, so tabs with equal keys keep their order, including one made by dragging.
    std::stable_sort(tabs_.begin(), tabs_.end(), [](const ChatTab* a, const ChatTab* b) { return a->sortKey < b->sortKey; });
}

void QVGUIChatFrame::setTabLayoutRect(const recti&, irr::s32 mode)
{
    layoutMode_ = mode;
    tabLayoutRect_ = getRelativePosition();
    layoutDirty_ = true;
}

// ---- Colours.

void QVGUIChatFrame::setBaseColours(SColor frame, SColor unpinnedTab, SColor focus, SColor activity)
{
    // A colour whose 32 bits are all zero means "keep the present one", so a caller can change a
    // single colour.
    for (auto [value, field] : {std::pair{frame, &colours_.frame}, std::pair{unpinnedTab, &colours_.unpinnedTab},
                                std::pair{focus, &colours_.focusHighlight}, std::pair{activity, &colours_.activityHighlight}})
        if (value.color != 0)
            *field = value;
    deriveColours();
}

// Has to run after any change of the four base colours. The background is not among these:
// setShade computes it, as it also depends on the shade.
void QVGUIChatFrame::deriveColours()
{
    ChatFrameColours& c = colours_;
    const SColor F = c.frame, U = c.unpinnedTab, H = c.focusHighlight, A = c.activityHighlight;
    c.frameAndFocus = MixColour(F, H, 0.5f);
    c.activityDark = MixColour(A, kBlack, 0.6f);
    c.activityLight = MixColour(A, kWhite, 0.5f);
    c.separator = MixColour(F, kBlack, 0.8f);
    c.caption = MixColour(F, kWhite, 0.5f);
    // Builds on the caption colour just computed, so it must stay below that line.
    c.captionHovered = MixColour(c.caption, kWhite, 0.8f);
    c.captionDim = WithAlpha(c.caption, 128);
    c.unpinnedCurrent = MixColour(U, H, 0.5f);
    c.unpinnedActivity = MixColour(A, kBlack, 0.6f);
    c.unpinnedActivityFlash = MixColour(A, H, 0.5f);
    c.arrowOff = H;
    c.arrowOn = A;
    c.alertFlash = MixColour(kRed, kBlack, 0.7f);
}

void QVGUIChatFrame::setShade(float shade)
{
    shade_ = std::clamp(shade, 0.f, 1.f);
    // Shade 1 gives black at alpha 208; shade 0 gives 30 % of the frame colour at alpha 16. For a
    // frame red of 50 that is 15.
    const float f = 0.3f * (1.f - shade_);
    const SColor F = colours_.frame;
    const auto scale = [f](irr::u32 v) { return static_cast<irr::u32>(static_cast<float>(v) * f); };
    colours_.background = SColor(16 + static_cast<irr::u32>(192.f * shade_), scale(F.getRed()),
                                 scale(F.getGreen()), scale(F.getBlue()));
    // The height of the shaded band depends on the shade, so the colour alone is not enough.
    layoutDirty_ = true;
}

// ---- The mouse.

bool QVGUIChatFrame::shiftOrControl() const
{
    const input::InputDeviceManager* devices = input::GetInputDeviceManager();
    return devices != nullptr && (devices->IsKeyDown(irr::KEY_SHIFT) || devices->IsKeyDown(irr::KEY_LSHIFT) ||
                                  devices->IsKeyDown(irr::KEY_RSHIFT) || devices->IsKeyDown(irr::KEY_CONTROL) ||
                                  devices->IsKeyDown(irr::KEY_LCONTROL) || devices->IsKeyDown(irr::KEY_RCONTROL));
}

void QVGUIChatFrame::setMouseCursor(irr::s32 cursor)
{
    if (ICursorSelector* selector = getElementEnvironment()->getCursorSelector())
        selector->SetCursor(cursor);
}

// Keeps the offset between 0 and the limit of the last layout: at 90 with limit 100, a step of 20
// ends at 100. A strip that fits has limit 0 and stays put.
void QVGUIChatFrame::scroll(irr::s32 code, irr::s32 step)
{
    const bool pinned = code == kHitPinnedLeft || code == kHitPinnedRight;
    const bool left = code == kHitPinnedLeft || code == kHitUnpinnedLeft;
    irr::s32& offset = pinned ? pinnedScroll_ : unpinnedScroll_;
    const irr::s32 limit = pinned ? pinnedLimit_ : unpinnedLimit_;
    offset = left ? std::max(0, offset - step) : std::min(limit, offset + step);
    layoutDirty_ = true;
}

void QVGUIChatFrame::startDrag(ChatTab* tab)
{
    dragged_ = tab;
    // Hiding it takes the tab out of the strip while it hangs on the cursor; endDrag shows it
    // again.
    setTabShown(tab, false);
    setMouseCursor(kDragCursor);
    rendering::SetCursorFollower([](void* frame, int32_t, int32_t x, int32_t y)
                                 { static_cast<QVGUIChatFrame*>(frame)->drawDragImage(x, y); },
                                 this);
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment()))
        toolkit->setInputInterceptor(this, 3);
}

// Ends the drag for drop and cancel alike; without a valid drop index the tab returns to its old
// place. It does nothing when no drag is running.
void QVGUIChatFrame::endDrag(bool drop)
{
    ChatTab* tab = dragged_;
    if (tab == nullptr)
        return;
    if (drop && dropIndex_ >= 0)
    {
        const auto from = std::find(tabs_.begin(), tabs_.end(), tab);
        irr::s32 to = dropIndex_;
        if (from != tabs_.end())
        {
            // The drop index counts the list with the tab still in it. Moving B in A B C D E to
            // index 4 erases it first, so it goes in at 3: A C D B E.
            if (from - tabs_.begin() < to)
                --to;
            tabs_.erase(from);
            tabs_.insert(tabs_.begin() + std::clamp<irr::s32>(to, 0, static_cast<irr::s32>(tabs_.size())), tab);
        }
    }
    setTabShown(tab, true);
    dragged_ = nullptr;
    dropIndex_ = -1;
    // The drag image goes with the drag, on drop and on cancel alike.
    if (rendering::CursorFollowerContext() == this)
        rendering::SetCursorFollower(nullptr, nullptr);
    setMouseCursor(Cursor);
    pressed_ = false;
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment()))
        toolkit->releaseMouse(this);
    layoutDirty_ = true;
}

// Finds the tab edge nearest to the mouse and turns it into a position in tabs_, hidden and pinned
// tabs counted. With no unpinned tab shown the index stays -1.
void QVGUIChatFrame::updateDropIndex(position2di mouse)
{
    ChatTab* keep = dragged_;
    // The gap would push the edges being measured aside, and the target could jump back and forth
    // under a still mouse.
    dragged_ = nullptr; // lay out without the gap
    layout();
    dragged_ = keep;
    dropIndex_ = -1;
    long best = -1;
    for (size_t i = 0; i < tabs_.size(); ++i)
    {
        const ChatTab* tab = tabs_[i];
        if (!tab->shown || tab->pinned)
            continue;
        const recti& r = tab->unpinnedRecord.tab;
        const irr::s32 y = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
        const auto distance = [&](irr::s32 x)
        { return static_cast<long>(x - mouse.X) * (x - mouse.X) + static_cast<long>(y - mouse.Y) * (y - mouse.Y); };
        const long left = distance(r.UpperLeftCorner.X);
        const long right = distance(r.LowerRightCorner.X);
        if (best < 0 || left < best)
            best = left, dropIndex_ = static_cast<irr::s32>(i);
        // With edges at x 100 and 160 and the mouse at 150 on the same height, the distances are
        // 2500 and 100, so the drop goes behind this tab.
        if (right < best)
            best = right, dropIndex_ = static_cast<irr::s32>(i) + 1;
    }
    // layout() has just cleared the flag; the next draw must lay out again, this time with the
    // gap.
    layoutDirty_ = true;
}

bool QVGUIChatFrame::OnEvent(const irr::SEvent& event)
{
    constexpr irr::s32 kFontsReloaded = 41;
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        // Caption sizes come from the font, so the tabs have to be measured again.
        if (static_cast<irr::s32>(event.GUIEvent.EventType) == kFontsReloaded)
        {
            layoutDirty_ = true;
            return true;
        }
        if (event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_LEFT)
        {
            // Stops the scroll repeat in draw() and keeps a later move from starting a drag.
            pressed_ = false;
            hover_ = {};
        }
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_KEY_INPUT_EVENT)
    {
        if (dragged_ != nullptr && event.KeyInput.PressedDown && event.KeyInput.Key == irr::KEY_ESCAPE)
        {
            endDrag(false);
            return true;
        }
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return QVGUIElement::OnEvent(event);
    const position2di point(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event)
    {
    case irr::EMIE_MOUSE_MOVED:
        hover_ = hitTest(point);
        if (dragged_ != nullptr)
        {
            updateDropIndex(point);
            return true;
        }
        // Checked on moves only, so a press without movement stays a click. Pinned tabs can't be
        // dragged.
        if (pressed_ && press_.code == kHitTab && press_.tab != nullptr && !press_.tab->pinned &&
            (point - pressPoint_).getLengthSQ() >= kDragThresholdSquared)
        {
            startDrag(press_.tab);
            return true;
        }
        if (hover_.code != kHitNothing)
        {
            setMouseCursor(kHandCursor);
            return true;
        }
        setMouseCursor(Cursor);
        return QVGUIElement::OnEvent(event);
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        pressed_ = true;
        pressHandled_ = false;
        pressPoint_ = point;
        pressTime_ = now();
        // Makes the first repeat in draw() wait a full interval after the press.
        lastRepeat_ = pressTime_;
        press_ = hitTest(point);
        switch (press_.code)
        {
        case kHitPinnedLeft:
            scroll(press_.code, 20);
            return true;
        case kHitPinnedRight:
            scroll(press_.code, 20);
            return true;
        case kHitUnpinnedLeft:
        case kHitUnpinnedRight:
            scroll(press_.code, 10);
            return true;
        case kHitClose:
            // On a pinned tab the button unpins instead of closing. removeTab deletes the tab and
            // resets press_, so press_.tab must not be used after it.
            if (!press_.tab->pinned)
            {
                if (press_.tab->closable)
                    removeTab(press_.tab);
            }
            else if (shiftOrControl())
                unpinAll();
            else
                unpinTab(press_.tab);
            pressHandled_ = true;
            return true;
        // A press that pins or selects counts as handled. On the current tab it stays unhandled,
        // and the release then sends tabClicked.
        case kHitTab:
            if (shiftOrControl())
            {
                if (!press_.tab->pinned)
                {
                    pinTab(press_.tab);
                    pressHandled_ = true;
                }
            }
            else if (press_.tab != current_)
            {
                selectTab(press_.tab);
                pressHandled_ = true;
            }
            return true;
        default:
            return QVGUIElement::OnEvent(event);
        }
    case irr::EMIE_LMOUSE_LEFT_UP:
    {
        pressed_ = false;
        if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment()))
            toolkit->releaseMouse(this);
        if (dragged_ != nullptr)
            endDrag(true);
        else if (!pressHandled_)
        {
            // Tested anew, so the click goes to the tab under the mouse at release, not the one
            // pressed.
            const HitResult hit = hitTest(point);
            if (hit.code == kHitTab)
                tabClicked.emit(hit.tab);
        }
        return QVGUIElement::OnEvent(event);
    }
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
    {
        const HitResult hit = hitTest(point);
        if (hit.code == kHitTab)
        {
            tabRightClicked.emit(hit.tab);
            return true;
        }
        return QVGUIElement::OnEvent(event);
    }
    case irr::EMIE_MOUSE_WHEEL:
    {
        const bool right = event.MouseInput.Wheel >= 0;
        // Tests the whole strip, chevrons and scroll buttons included. The event is used up even
        // if the strip has nothing to scroll.
        if (Inside(areaA_, point))
            scroll(right ? kHitPinnedRight : kHitPinnedLeft, 20);
        else if (Inside(areaB_, point))
            scroll(right ? kHitUnpinnedRight : kHitUnpinnedLeft, 10);
        else
            return QVGUIElement::OnEvent(event);
        return true;
    }
    default:
        return QVGUIElement::OnEvent(event);
    }
}

bool QVGUIChatFrame::isPointInside(const position2di& point) const
{
    const recti& box = AbsoluteRect;
    if (Inside(box, point))
        return true;
    recti below = box;
    // The tabs lie below the frame's own rectangle, so without this extension the mouse would not
    // reach them.
    below.LowerRightCorner.Y += tabLayoutRect_.getHeight() + 64;
    return Inside(below, point);
}

} // namespace qvgui::chatframe

/*
 * Creates floating item tooltips, places them, fades them in and out, and frees them once nobody
 * else holds them. The manager first has the host create a numbered dialog and then builds a
 * FloatingItemTooltip, which finds that dialog and binds its signals and slots by name. After that
 * a slot run on each new frame handles pending removal, reacts to window moves, advances the fade
 * and follows the content size. Lifetime rests on reference counts: the manager's list holds one
 * reference and the caller another, which goes back through Release. The shown, locked and
 * reactions members decide how a tooltip answers the mouse, focus and moves.
 */
#include "logic/social/item_tooltip_manager.h"

#include "core/process_values.h"
#include "core/profiler.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/window_kit.h"
#include "hud/item_tooltip.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace itemtooltip
{
namespace
{

// The constructor connects to these slots by their text names, so a rename has to be made in both
// places.
#define FLOATING_TOOLTIP_SLOTS(SLOT)                                                                          \
    SLOT(FloatingItemTooltipCloseClicked, &FloatingItemTooltip::FloatingItemTooltipCloseClicked)              \
    SLOT(FloatingItemTooltipNewFrame, &FloatingItemTooltip::FloatingItemTooltipNewFrame)                      \
    SLOT(FloatingItemTooltipMouseHovered, &FloatingItemTooltip::FloatingItemTooltipMouseHovered)              \
    SLOT(FloatingItemTooltipMouseLeft, &FloatingItemTooltip::FloatingItemTooltipMouseLeft)                    \
    SLOT(FloatingItemTooltipFocused, &FloatingItemTooltip::FloatingItemTooltipFocused)
QVGUI_SLOT_TABLE(kTooltipSlots, FLOATING_TOOLTIP_SLOTS)

constexpr const char* kDialogName = "itemTooltipDialog";
constexpr const char* kCloseButtonName = "itemTooltipCloseButton";
constexpr int32_t kCloseButtonSize = 16;
// The size a tooltip placed by default is placed at before its content reports.
constexpr int32_t kDefaultWidth = 256;
constexpr int32_t kDefaultHeight = 184;
constexpr int32_t kDefaultGap = 4;
// Incremented before use, so the first manager gets serial 1 and later ones differ from it.
uint64_t madeManagers = 0;

// The descendant of the element with that id, searched depth first.
irr::gui::IGUIElement* FindById(irr::gui::IGUIElement& element, irr::s32 id)
{
    const auto& children = element.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        if (children[i]->getID() == id)
            return children[i];
        if (irr::gui::IGUIElement* found = FindById(*children[i], id))
            return found;
    }
    return nullptr;
}

// Walks like FindById but compares toolkit names. A child that is no toolkit element cannot match,
// yet its own children are still searched.
qvgui::QVGUIElement* FindByName(irr::gui::IGUIElement& element, const std::string& name)
{
    const auto& children = element.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        if (qvgui::QVGUIElement* child = qvgui::asToolkitElement(children[i]); child && name == child->getIdName().c_str())
            return child;
        if (qvgui::QVGUIElement* found = FindByName(*children[i], name))
            return found;
    }
    return nullptr;
}

} // namespace

// --- a tooltip ---------------------------------------------------------------------------------------------------

FloatingItemTooltip::FloatingItemTooltip(ItemTooltipManager& manager, int32_t instance, int32_t itemId,
                                         int32_t ownerId)
    : manager_(&manager), instance_(instance), elementName_(kDialogName + std::to_string(instance)),
      holderName_("FloatingItemTooltip" + std::to_string(instance)),
      dialogText_(std::wstring(L"itemTooltipDialog*|") + std::to_wstring(instance))
{
    qvgui::BindingRegistry& registry = manager_->Registry();
    // The instance number is part of these names and keeps tooltips apart: instance 7 registers as
    // "FloatingItemTooltip7" and listens to "itemTooltipCloseButton7" and "itemTooltipDialog7".
    registry.AddHolder(holderName_, this);
    registry.AddSignal({holderName_, "hide_window"}, &hideWindow_);
    registry.AddSignal({holderName_, "show_window"}, &showWindow_);
    registry.AddSignal({holderName_, "start_animating"}, &startAnimating_);
    registry.AddSignal({holderName_, "remove_window"}, &removeWindow_);

    const std::string closeButton = kCloseButtonName + std::to_string(instance);
    registry.ConnectSignalToNamedSlot({closeButton, "button_clicked"}, this, "FloatingItemTooltipCloseClicked");
    registry.ConnectSignalToNamedSlot({elementName_, "mouse_hovered"}, this, "FloatingItemTooltipMouseHovered");
    registry.ConnectSignalToNamedSlot({elementName_, "mouse_left"}, this, "FloatingItemTooltipMouseLeft");
    registry.ConnectSignalToNamedSlot({elementName_, "focused"}, this, "FloatingItemTooltipFocused");
    // The tooltip's own signals drive the window's named slots, the opposite direction to the four
    // connections above.
    registry.Connect(&hideWindow_, {elementName_, "hide"});
    registry.Connect(&showWindow_, {elementName_, "show"});
    registry.Connect(&startAnimating_, {elementName_, "startAnimating"});
    registry.Connect(&removeWindow_, {elementName_, "remove"});

    // The dialog must already exist, so CreateTooltip asks the host for it before constructing
    // this object. If it is not found, the pointers stay null and the other methods check for
    // that.
    window_ = qvgui::asToolkitElement(manager_->Host().FindDialog(ItemTooltipManager::kDialog, instance));
    if (window_ != nullptr)
    {
        itemView_ = dynamic_cast<qvgui::QVGUIItemTooltip*>(FindById(*window_, kItemViewId));
        closeButton_ = FindByName(*window_, closeButton);
    }
    if (itemView_ != nullptr)
    {
        // Connected before the item is set, so that a size reported in response already reaches
        // ResizeToContent.
        itemView_->content_size.connect(this, &FloatingItemTooltip::ResizeToContent);
        itemView_->setItemId(itemId);
        itemView_->setContainerId(ownerId);
    }
    else
        LOG(ERROR) << "TOOLTIP UNABLE TO PROPERLY INITIALISE ???";

    // Starts the period of kReplaceWindowMs in which a new content size may still move the tooltip
    // and not just resize it.
    created_ = GameClock;
    registry.ConnectToHolder(&bound::NewFrame, this, "FloatingItemTooltipNewFrame");
    ApplyFade(GameClock);
    // ApplyFade marks a hidden tooltip for removal. Clearing the mark here keeps a new tooltip
    // that its caller has not shown yet.
    removePending = false;
}

FloatingItemTooltip::~FloatingItemTooltip()
{
    Detach();
}

// Cuts the tooltip off from window, registry and manager while the object itself may live on with
// a caller. A second call does no harm because manager_ is null by then, so the destructor can
// call it again.
void FloatingItemTooltip::Detach()
{
    disconnect_all();
    if (manager_ == nullptr)
        return;
    qvgui::BindingRegistry& registry = manager_->Registry();
    registry.RemoveSignal({holderName_, "hide_window"}, &hideWindow_);
    registry.RemoveSignal({holderName_, "show_window"}, &showWindow_);
    registry.RemoveSignal({holderName_, "start_animating"}, &startAnimating_);
    registry.RemoveSignal({holderName_, "remove_window"}, &removeWindow_);
    registry.RemoveHolder(holderName_, this);
    // The host and registry are reached through manager_, which is therefore cleared last.
    if (window_ != nullptr)
        manager_->Host().DestroyDialog(dialogText_);
    window_ = nullptr;
    itemView_ = nullptr;
    closeButton_ = nullptr;
    manager_ = nullptr;
}

// Begins a fade from the current alpha, so reversing a half-finished fade does not jump. A kind
// outside kFadeIn to kFadeOutSlow ends fading and goes straight to the state given by shown, which
// callers therefore set first.
void FloatingItemTooltip::StartFade(int32_t kind)
{
    if (kind < kFadeIn || kind > kFadeOutSlow)
    {
        fading_ = false;
        ApplyFade(GameClock);
        return;
    }
    fadeStart_ = GameClock;
    fadeDelay_ = 0;
    alphaFrom_ = alpha_;
    fading_ = true;
    // A partly faded tooltip takes only the remaining share of the full time.
    if (kind == kFadeIn || kind == kFadeInQuick)
    {
        // At alpha 0.25 a normal fade-in takes 100 - 25 = 75 ms and a quick one 50 - 12 = 38 ms.
        const float full = kind == kFadeIn ? 100.f : 50.f;
        alphaTo_ = 1.f;
        fadeDuration_ = static_cast<int64_t>(full) - static_cast<int64_t>(std::trunc(full * alpha_));
    }
    else
    {
        // At alpha 0.5 the slow fade-out takes 75 ms. At alpha 0 the duration is 0, which
        // ApplyFade treats as finished.
        const float full = kind == kFadeOut ? 100.f : 150.f;
        alphaTo_ = 0.f;
        fadeDuration_ = static_cast<int64_t>(std::trunc(full * alpha_));
    }
    ApplyFade(fadeStart_);
}

// Sets the window's alpha for the given time. It and StartFade call each other, but the call with
// kFadeNone clears fading_ first, so the second pass takes the branch below and stops.
void FloatingItemTooltip::ApplyFade(int64_t now)
{
    if (!fading_)
    {
        alpha_ = shown ? 1.f : 0.f;
        // Hidden and no longer fading: the next frame's slot decides whether the tooltip can be
        // freed.
        if (!shown)
            removePending = true;
        if (window_ != nullptr)
        {
            window_->setVisible(shown);
            window_->setTint(irr::video::SColorf(1.f, 1.f, 1.f, 1.f));
        }
        return;
    }
    const int64_t elapsed = now - fadeStart_;
    if (elapsed < fadeDelay_)
        alpha_ = alphaFrom_;
    else
    {
        const int64_t d = elapsed - fadeDelay_;
        // The zero test also protects the division below. The end state comes from shown and not
        // from alphaTo_.
        if (d > fadeDuration_ || fadeDuration_ == 0)
        {
            StartFade(kFadeNone);
            return;
        }
        // Fading from 0.25 to 1 over 75 ms, 30 ms in: 0.25 + 0.75 * 30 / 75 = 0.55.
        alpha_ = alphaFrom_ + (alphaTo_ - alphaFrom_) * static_cast<float>(d) / static_cast<float>(fadeDuration_);
    }
    if (window_ != nullptr)
    {
        // The window stays visible during a fade-out too; it is hidden only when the fade has
        // ended.
        window_->setVisible(true);
        window_->setTint(irr::video::SColorf(1.f, 1.f, 1.f, alpha_));
    }
}

// Lets the directives choose a rectangle for the size and moves the window there. The corner is
// kept in lastPlaced_ as the base for MovedAway.
void FloatingItemTooltip::Place(const irr::core::dimension2di& size)
{
    if (window_ == nullptr || manager_ == nullptr)
        return;
    const PlacementContext context = manager_->Host().Placement();
    const recti placed = directives.Place(size.Width, size.Height, context, window_);
    irr::core::position2di corner = placed.UpperLeftCorner;
    // Directives work in screen coordinates, but a window is positioned relative to its parent: x
    // 500 on screen with a parent at 120 becomes 380.
    if (irr::gui::IGUIElement* parent = window_->getParent())
        corner -= parent->getAbsolutePosition().UpperLeftCorner;
    SetWindowSize({placed.getWidth(), placed.getHeight()}, corner);
    lastPlaced_ = corner;
    focusedSincePlaced = false;
}

void FloatingItemTooltip::PlaceAtCurrentSize()
{
    if (window_ == nullptr)
        return;
    const recti current = window_->getAbsolutePosition();
    Place({current.getWidth(), current.getHeight()});
}

// Does not check window_; Place and ResizeToContent do so before calling.
void FloatingItemTooltip::SetWindowSize(const irr::core::dimension2di& size, const irr::core::position2di& corner)
{
    window_->setRelativePosition(recti(corner.X, corner.Y, corner.X + size.Width, corner.Y + size.Height));
    LayOutChildren();
}

// The item view fills the window inside its border; the close button sits in the upper right corner.
void FloatingItemTooltip::LayOutChildren()
{
    const recti window = window_->getRelativePosition();
    const int32_t w = window.getWidth();
    const int32_t h = window.getHeight();
    const int32_t edge = kBorder / 2;
    // max keeps the right and lower edges from passing the left and upper ones when the window is
    // smaller than its border.
    if (itemView_ != nullptr)
        itemView_->setRelativePosition(recti(edge, edge, std::max(edge, w - edge), std::max(edge, h - edge)));
    if (closeButton_ != nullptr)
        closeButton_->setRelativePosition(
            recti(w - edge - kCloseButtonSize, edge, w - edge, edge + kCloseButtonSize));
}

// Caps the content size and adds the border to get the window size. With followContent set, the
// window is placed anew even if the size has not changed.
void FloatingItemTooltip::ResizeToContent(const irr::core::dimension2di& content)
{
    if (content == lastContentSize_ && !followContent)
        return;
    const irr::core::dimension2di wanted{std::min(content.Width, kMaxContentWidth) + kBorder,
                                         std::min(content.Height, kMaxContentHeight) + kBorder};
    if (window_ != nullptr)
    {
        const recti current = window_->getRelativePosition();
        if (current.getWidth() != wanted.Width || current.getHeight() != wanted.Height || followContent)
        {
            // A young tooltip is placed again, since its first position was chosen for another
            // size. Later the corner stays where it is, so a tooltip does not jump under the
            // user's mouse.
            if (GameClock - created_ <= kReplaceWindowMs || followContent)
                Place(wanted);
            else
            {
                SetWindowSize(wanted, current.UpperLeftCorner);
                lastPlaced_ = current.UpperLeftCorner;
            }
        }
    }
    lastContentSize_ = content;
}

// True when the window is more than kMovedAwayPixels from its last placement on either axis.
bool FloatingItemTooltip::MovedAway() const
{
    if (window_ == nullptr)
        return false;
    const irr::core::position2di corner = window_->getRelativePosition().UpperLeftCorner;
    if (std::abs(corner.X - lastPlaced_.X) > kMovedAwayPixels || std::abs(corner.Y - lastPlaced_.Y) > kMovedAwayPixels)
    {
        // Moves the base away from the window, so later calls go on reporting true for a corner
        // beyond the tolerance from there until a placement or resize sets lastPlaced_ again.
        lastPlaced_ = irr::core::position2di(-100, -100);
        return true;
    }
    return false;
}

// The lock bit wins over the show bit. Locking shows the tooltip at once and makes it stay;
// showing only fades it in, so it still goes when the mouse leaves. With neither bit set in
// reactions nothing happens.
void FloatingItemTooltip::React(uint32_t showBit, uint32_t lockBit)
{
    if (reactions & lockBit)
    {
        shown = locked = true;
        StartFade(kFadeNone);
    }
    else if (reactions & showBit)
    {
        shown = true;
        StartFade(kFadeInQuick);
    }
}

void FloatingItemTooltip::FloatingItemTooltipNewFrame()
{
    profiler::ScopedMark mark("(OnBeginRender)->0.1->3");
    // Removal comes first because a successful Reap may destroy this object; the slot must then
    // return without touching a member.
    if (removePending)
    {
        // Only the list holds it: it goes now. A holder keeps it, hidden, for reuse.
        if (manager_ != nullptr && manager_->Reap(*this))
            return;
        removePending = false;
    }
    if (window_ != nullptr)
    {
        const irr::core::position2di corner = window_->getAbsolutePosition().UpperLeftCorner;
        // Compares screen positions, so a move of the parent counts as well.
        if (corner != lastSeenPosition_)
        {
            if (!locked && window_->isVisible())
                React(kMoveShows, kMoveLocks);
            // Stored even when no reaction was allowed, so a move made while locked is not taken
            // for a new one later.
            lastSeenPosition_ = corner;
        }
    }
    if (fading_)
        ApplyFade(GameClock);
    // Passes the last known size again so that the directives can place the window anew on each
    // frame.
    if (followContent)
        ResizeToContent(lastContentSize_);
}

// Clears the reactions, so that hovering, focusing or moving the window cannot bring it back while
// it fades out. Hide leaves kFadingAwayReactions in force instead.
void FloatingItemTooltip::FloatingItemTooltipCloseClicked()
{
    shown = locked = false;
    reactions = 0;
    StartFade(kFadeOut);
}

void FloatingItemTooltip::FloatingItemTooltipMouseHovered()
{
    if (!locked && WindowVisible())
        React(kHoverShows, kHoverLocks);
}

// The reactions stay as they were, so hovering again during the slow fade can bring the tooltip
// back if they allow it.
void FloatingItemTooltip::FloatingItemTooltipMouseLeft()
{
    if (locked)
        return;
    shown = false;
    StartFade(kFadeOutSlow);
}

void FloatingItemTooltip::FloatingItemTooltipFocused()
{
    // Recorded for a locked tooltip too; the next Place clears it.
    focusedSincePlaced = true;
    if (!locked && WindowVisible())
        React(kFocusShows, kFocusLocks);
}

void FloatingItemTooltip::SetItem(int32_t itemId)
{
    if (itemView_ != nullptr)
        itemView_->setItemId(itemId);
}

void FloatingItemTooltip::SetItemCopy(const Item& item)
{
    if (itemView_ != nullptr)
        itemView_->setItem(item);
}

void FloatingItemTooltip::SetContainer(int32_t containerId)
{
    if (itemView_ != nullptr)
        itemView_->setContainerId(containerId);
}

// Locks the tooltip, so the mouse leaving does not hide it. Passing kFadeNone makes it fully
// visible at once.
void FloatingItemTooltip::Show(int32_t fadeKind)
{
    shown = locked = true;
    StartFade(fadeKind);
}

// Unlocks and fades out slowly; the tooltip is marked for removal when the fade ends and not here.
void FloatingItemTooltip::Hide()
{
    shown = locked = false;
    reactions = kFadingAwayReactions;
    StartFade(kFadeOutSlow);
}

bool FloatingItemTooltip::WindowVisible() const
{
    return window_ != nullptr && window_->isVisible();
}

irr::gui::IGUIElement* FloatingItemTooltip::Element()
{
    return window_;
}

// --- the manager -------------------------------------------------------------------------------------------------

ItemTooltipManager::ItemTooltipManager(qvgui::BindingRegistry& registry, TooltipHost& host)
    : registry_(registry), host_(host), slots_(registry, kTooltipSlots, kName, this), serial_(++madeManagers)
{
}

ItemTooltipManager::~ItemTooltipManager()
{
    // A tooltip that a caller still holds outlives the list's reference without its window and bindings.
    std::vector<FloatingItemTooltip*> listed;
    // The list is emptied before the loop, so nothing that runs during Detach or drop can find or
    // change a half-processed list.
    listed.swap(tooltips_);
    for (FloatingItemTooltip* tooltip : listed)
    {
        tooltip->Detach();
        tooltip->drop();
    }
    slots_.clear();
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Returns a tooltip with one reference for the caller, who gives it back through Release. Without
// default placement it is neither placed nor shown here; that is left to the caller.
FloatingItemTooltip* ItemTooltipManager::CreateTooltip(int32_t itemId, int32_t ownerId, bool defaultPlacement)
{
    const int32_t n = nextInstance_++;
    // The same text is kept in the tooltip as dialogText_, by which Detach later has the dialog
    // destroyed.
    host_.CreateDialog(std::wstring(L"itemTooltipDialog*|") + std::to_wstring(n));
    auto* tooltip = new FloatingItemTooltip(*this, n, itemId, ownerId);
    // A new object starts with one reference; this adds the second, one for the list and one for
    // the caller.
    tooltip->grab();
    tooltips_.push_back(tooltip);
    if (defaultPlacement)
    {
        tooltip->AddDirective(AddEdgeRects(L"itemTooltipDialog", kDefaultGap, 1));
        tooltip->AddDirective(AvoidNotWithin(), 5.0);
        tooltip->AddDirective(AvoidOverlapWith(L"itemTooltipDialog"), 0.01);
        tooltip->AddDirective(AvoidOverlapWith(L"shipInventoryDialog"), 0.01);
        // Uses a provisional 256 by 184, since the content may not have reported its size yet;
        // ResizeToContent corrects it.
        tooltip->Place({kDefaultWidth, kDefaultHeight});
        tooltip->shown = tooltip->locked = true;
        tooltip->StartFade(kFadeIn);
    }
    return tooltip;
}

// Hides the tooltips that are not persistent in one step, without a timed fade. They are only
// marked for removal here, so tooltips_ does not change during the loop; the next frame frees
// those that nobody else holds.
void ItemTooltipManager::FadeOutAll()
{
    for (FloatingItemTooltip* tooltip : tooltips_)
        if (!tooltip->persistent)
        {
            tooltip->shown = tooltip->locked = false;
            tooltip->reactions = kFadingAwayReactions;
            tooltip->StartFade(kFadeNone);
        }
}

FloatingTooltip* ItemTooltipManager::CreateTooltip(int32_t itemId, int32_t containerId)
{
    return CreateTooltip(itemId, containerId, false);
}

FloatingTooltip* ItemTooltipManager::CreatePlacedTooltip(int32_t itemId, int32_t containerId)
{
    return CreateTooltip(itemId, containerId, true);
}

// Gives back the caller's reference. A null pointer or another kind of tooltip is ignored. The
// flag is set before drop, because drop may destroy the object if the manager has already let go
// of it.
void ItemTooltipManager::Release(FloatingTooltip* tooltip)
{
    auto* floating = dynamic_cast<FloatingItemTooltip*>(tooltip);
    if (floating == nullptr)
        return;
    // A tooltip released while hidden and still would never end a fade: the next frame looks at it.
    if (!floating->shown && !floating->Fading())
        floating->removePending = true;
    floating->drop();
}

// Frees a tooltip that only the list still holds. After true the reference passed in is dead and
// must not be used.
bool ItemTooltipManager::Reap(FloatingItemTooltip& tooltip)
{
    const auto listed = std::find(tooltips_.begin(), tooltips_.end(), &tooltip);
    // A count above 1 means that a caller has not released it yet, so it stays listed and hidden.
    if (listed == tooltips_.end() || tooltip.getReferenceCount() != 1)
        return false;
    // Taken off the list before drop destroys it, so the list never holds a dead pointer. The
    // destructor then runs Detach, which removes the dialog and the bindings.
    std::erase(tooltips_, &tooltip);
    tooltip.drop();
    return true;
}

} // namespace itemtooltip

// Floating item tooltips: small windows describing one item that the item windows, the action bar and the
// chat's item links open. The manager builds them (dialog "itemTooltipDialog*", one instance per tooltip,
// numbered from 1 and never reused); each tooltip then runs its own life on the game clock: it fades in and
// out, reacts to the mouse, places itself with its positioning directives, follows the size of its content
// and goes when it is hidden and nobody holds it any more.
#pragma once

#include "gui/placement/tooltip_placement.h"
#include "gui/toolkit/binding_registry.h"
#include "logic/inventory/inventory_host.h"
#include "services/logic_manager.h"

#include <IReferenceCounted.h>
#include <dimension2d.h>
#include <position2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvgui
{
class QVGUIElement;
class QVGUIItemTooltip;
} // namespace qvgui

namespace itemtooltip
{

// What the tooltips need of the client application: the dialog factory and what a placement reads of the
// GUI. Tests put doubles here.
class TooltipHost
{
public:
    virtual ~TooltipHost() = default;
    // The dialog factory's build and destroy texts ("name|instance").
    virtual void CreateDialog(const std::wstring& text) = 0;
    virtual void DestroyDialog(const std::wstring& text) = 0;
    // A built dialog's top element by name and instance; null when it is not built.
    virtual irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) = 0;
    // The GUI root, the mouse, the skin's padding and the name look-ups of a placement run.
    virtual PlacementContext Placement() = 0;
};

class ItemTooltipManager;

// Bits of FloatingItemTooltip::reactions: what a hover, a focus or a drag does to a visible, unlocked
// tooltip. Of the two bits of one action, the locking one wins.
enum Reaction : uint32_t
{
    kHoverShows = 1,
    kHoverLocks = 2,
    kFocusShows = 4,
    kFocusLocks = 8,
    kMoveShows = 16,
    kMoveLocks = 32,
};
// A tooltip fading away: hovering brings it back, clicking into it or dragging it pins it.
constexpr uint32_t kFadingAwayReactions = kHoverShows | kFocusLocks | kMoveLocks;

// Fade kinds of StartFade.
enum Fade : int32_t
{
    kFadeNone = 0,
    kFadeIn = 1,
    kFadeInQuick = 2,
    kFadeOut = 3,
    kFadeOutSlow = 4,
};

class FloatingItemTooltip final : public qvgui::SlotHolder, public irr::IReferenceCounted, public FloatingTooltip
{
public:
    // The content is at most this large; the window adds a border of kBorder / 2 on each side.
    static constexpr int32_t kMaxContentWidth = 500;
    static constexpr int32_t kMaxContentHeight = 600;
    static constexpr int32_t kBorder = 8;
    // Within this time after creation a new content size places the tooltip anew; later it grows in place.
    static constexpr int64_t kReplaceWindowMs = 500;
    // The player moved the tooltip away from where it was placed.
    static constexpr int32_t kMovedAwayPixels = 25;
    static constexpr int32_t kItemViewId = 100;

    FloatingItemTooltip(ItemTooltipManager& manager, int32_t instance, int32_t itemId, int32_t ownerId);
    ~FloatingItemTooltip() override;
    FloatingItemTooltip(const FloatingItemTooltip&) = delete;
    FloatingItemTooltip& operator=(const FloatingItemTooltip&) = delete;

    void StartFade(int32_t kind);
    // Places the window with the directives at the size given (window size), or at its current size.
    void Place(const irr::core::dimension2di& size);
    void PlaceAtCurrentSize() override;
    void ClearDirectives() { directives.Clear(); }
    void AddDirective(const PositioningDirective& directive, double weight = 1.0) { directives.Add(directive, weight); }
    // Sizes the window to the content (the item view's report) and places it while young.
    void ResizeToContent(const irr::core::dimension2di& content);
    // True when the window lies more than 25 pixels from where it was last placed; it stays true until
    // the next placement.
    bool MovedAway() const override;

    // Named slots.
    void FloatingItemTooltipNewFrame();
    void FloatingItemTooltipCloseClicked();
    void FloatingItemTooltipMouseHovered();
    void FloatingItemTooltipMouseLeft();
    void FloatingItemTooltipFocused();

    // What the item windows use of a tooltip.
    void SetItem(int32_t itemId) override;
    void SetItemCopy(const Item& item) override;
    void SetContainer(int32_t containerId) override;
    // Shown and locked with the fade kind; hidden: unlocked, reacting as one fading away, fading out slowly.
    void Show(int32_t fadeKind) override;
    void Hide() override;
    bool WindowVisible() const override;
    bool FocusedSincePlacement() const override { return focusedSincePlaced; }
    void SetKeptOpen(bool kept) override { persistent = kept; }
    PlacementList& Placement() override { return directives; }
    irr::gui::IGUIElement* Element() override;

    // Leaves the manager: the window goes and nothing reaches the tooltip any more.
    void Detach();

    int32_t Instance() const { return instance_; }
    const std::string& ElementName() const { return elementName_; }
    const std::string& HolderName() const { return holderName_; }
    qvgui::QVGUIElement* Window() const { return window_; }
    qvgui::QVGUIItemTooltip* ItemView() const { return itemView_; }
    float Alpha() const { return alpha_; }
    bool Fading() const { return fading_; }
    int64_t FadeDuration() const { return fadeDuration_; }
    irr::core::position2di LastPlaced() const { return lastPlaced_; }

    bool followContent = false;
    bool persistent = false;
    bool shown = false;
    bool locked = false;
    uint32_t reactions = 0;
    bool focusedSincePlaced = false;
    bool removePending = false;
    PlacementList directives;

private:
    void ApplyFade(int64_t now);
    // Shown and locked at full alpha at once with the locking bit, else shown fading in quickly with the
    // showing bit; nothing without either.
    void React(uint32_t showBit, uint32_t lockBit);
    void SetWindowSize(const irr::core::dimension2di& size, const irr::core::position2di& relativeCorner);
    void LayOutChildren();

    ItemTooltipManager* manager_;
    int32_t instance_;
    std::string elementName_;
    std::string holderName_;
    std::wstring dialogText_;
    qvgui::QVGUIElement* window_ = nullptr;
    qvgui::QVGUIElement* closeButton_ = nullptr;
    qvgui::QVGUIItemTooltip* itemView_ = nullptr;
    irr::core::position2di lastSeenPosition_{0, 0};
    int64_t created_ = 0;
    irr::core::dimension2di lastContentSize_{-1, -1};
    mutable irr::core::position2di lastPlaced_{0, 0};
    bool fading_ = false;
    int64_t fadeStart_ = 0;
    int64_t fadeDuration_ = 0;
    int64_t fadeDelay_ = 0;
    float alphaFrom_ = 0.f;
    float alphaTo_ = 0.f;
    float alpha_ = 0.f;
    sigslot::signal0 hideWindow_;
    sigslot::signal0 showWindow_;
    sigslot::signal0 startAnimating_;
    sigslot::signal0 removeWindow_;
};

class ItemTooltipManager final : public ILogicHandler, public ItemTooltips
{
public:
    static constexpr const char* kName = "ItemTooltipManager";
    static constexpr const char* kDialog = "itemTooltipDialog*";
    static ItemTooltipManager* Find() { return LogicManager::Find<ItemTooltipManager>(kName); }

    ItemTooltipManager(qvgui::BindingRegistry& registry, TooltipHost& host);
    ~ItemTooltipManager() override;
    ItemTooltipManager(const ItemTooltipManager&) = delete;
    ItemTooltipManager& operator=(const ItemTooltipManager&) = delete;

    // A new tooltip with one reference for the caller. With the default placement it goes beside the other
    // tooltips, inside the screen, and fades in; without, it stays hidden until its creator shows it.
    FloatingItemTooltip* CreateTooltip(int32_t itemId, int32_t ownerId, bool defaultPlacement);
    // The game window lost the foreground: every tooltip not kept open vanishes at once.
    void FadeOutAll();

    // What the item windows use.
    FloatingTooltip* CreateTooltip(int32_t itemId, int32_t containerId) override;
    FloatingTooltip* CreatePlacedTooltip(int32_t itemId, int32_t containerId) override;
    void Release(FloatingTooltip* tooltip) override;

    const std::vector<FloatingItemTooltip*>& Tooltips() const { return tooltips_; }
    // Takes a hidden tooltip that only the list holds off the list, which destroys it; false when somebody
    // else holds it.
    bool Reap(FloatingItemTooltip& tooltip);

    qvgui::BindingRegistry& Registry() { return registry_; }
    TooltipHost& Host() { return host_; }
    // Counts the managers made in this process: a holder tells its manager from a later one at the same address.
    uint64_t Serial() const { return serial_; }

private:
    qvgui::BindingRegistry& registry_;
    TooltipHost& host_;
    qvgui::BindingRegistration slots_;
    std::vector<FloatingItemTooltip*> tooltips_;
    int32_t nextInstance_ = 1;
    uint64_t serial_;
};

} // namespace itemtooltip

// The client's manager, and the action bar's tooltips through the HUD's hooks.
std::unique_ptr<ILogicHandler> CreateItemTooltipManager(qvgui::BindingRegistry& registry);
void InstallItemTooltipHooks();

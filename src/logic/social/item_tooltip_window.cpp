// The client's floating item tooltips: the dialog factory and the GUI reached through WindowHooks.
#include "gui/input/input_device_manager.h"
#include "hud/hud_hooks.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/window_hooks.h"

#include <map>

namespace
{

class ClientTooltipHost final : public itemtooltip::TooltipHost
{
public:
    void CreateDialog(const std::wstring& text) override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->CreateGuiDialog(irr::core::stringw(text.c_str()));
    }
    void DestroyDialog(const std::wstring& text) override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->DestroyGuiDialog(irr::core::stringw(text.c_str()));
    }
    irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        return dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(name, instance) : nullptr;
    }
    itemtooltip::PlacementContext Placement() override
    {
        itemtooltip::PlacementContext context;
        if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
            context.root = gui->getRootGUIElement();
        if (const input::InputDeviceManager* devices = WindowInputDevices())
            context.mouse = devices->GetMousePosition();
        // The skin adds no padding around windows.
        context.nameOf = [](const irr::gui::IGUIElement& element)
        {
            const qvgui::QVGUIElement* toolkit = qvgui::asToolkitElement(const_cast<irr::gui::IGUIElement*>(&element));
            return toolkit != nullptr ? std::string(toolkit->getIdName().c_str()) : std::string();
        };
        context.dialogNamed = [this](const std::string& name) { return FindDialog(name, 1); };
        return context;
    }
};

// The action bar's tooltips: one shared by the bar's buttons (quick keys 0 and up) and one of its own for
// each button outside the bar (below 0), kept for reuse until the player drags or clicks it. Each holds a
// reference, so the tooltip outlives its manager (detached, without its window) until it is let go.
class ActionTooltip
{
public:
    ActionTooltip() = default;
    ActionTooltip(const ActionTooltip&) = delete;
    ActionTooltip& operator=(const ActionTooltip&) = delete;
    // At the end of the process the manager may have gone: the reference is dropped directly.
    ~ActionTooltip()
    {
        if (tooltip_ != nullptr)
            tooltip_->drop();
    }

    // Lets the held tooltip go (to the current manager while it is its own) and holds the new one.
    void Hold(itemtooltip::ItemTooltipManager& manager, itemtooltip::FloatingItemTooltip* tooltip)
    {
        if (tooltip_ != nullptr && owner_ == manager.Serial())
            manager.Release(tooltip_);
        else if (tooltip_ != nullptr)
            tooltip_->drop();
        owner_ = manager.Serial();
        tooltip_ = tooltip;
    }
    // The tooltip while its manager is the current one.
    itemtooltip::FloatingItemTooltip* Current(const itemtooltip::ItemTooltipManager& manager) const
    {
        return owner_ == manager.Serial() ? tooltip_ : nullptr;
    }

private:
    uint64_t owner_ = 0;
    itemtooltip::FloatingItemTooltip* tooltip_ = nullptr;
};
constexpr int32_t kSharedBarKey = 0;
std::map<int32_t, ActionTooltip> actionTooltips;

constexpr int32_t kBarGap = 4;
constexpr int32_t kCursorRadius = 32;
constexpr int32_t kCursorPoints = 4;

ActionTooltip& ActionTooltipFor(int32_t quickKey)
{
    return actionTooltips[quickKey < 0 ? quickKey : kSharedBarKey];
}

void ShowActionTooltip(int32_t quickKey, int32_t itemId, int32_t containerId, bool fadeIn)
{
    itemtooltip::ItemTooltipManager* manager = itemtooltip::ItemTooltipManager::Find();
    if (manager == nullptr)
        return;
    ActionTooltip& held = ActionTooltipFor(quickKey);
    itemtooltip::FloatingItemTooltip* current = held.Current(*manager);
    // One the player dragged or clicked into is left to the player, and one of a manager gone is let go.
    if (current == nullptr || current->MovedAway() || current->focusedSincePlaced)
    {
        held.Hold(*manager, manager->CreateTooltip(0, 0, false));
        current = held.Current(*manager);
    }
    itemtooltip::FloatingItemTooltip& tooltip = *current;
    tooltip.SetItem(itemId);
    tooltip.SetContainer(containerId);
    if (!fadeIn)
    {
        // Hovering another button refreshes a tooltip that shows already.
        if (!tooltip.WindowVisible())
            return;
    }
    tooltip.ClearDirectives();
    if (quickKey >= 0)
        tooltip.AddDirective(itemtooltip::AddClosestEdgeRects(L"actionBar", itemtooltip::AtMouseCursor, kBarGap));
    else
        tooltip.AddDirective(itemtooltip::AddPointsAround(itemtooltip::AtMouseCursor, kCursorRadius, kCursorPoints));
    tooltip.AddDirective(itemtooltip::AvoidNotWithin(), 1.0);
    tooltip.AddDirective(itemtooltip::PreferCloseTo(itemtooltip::AtMouseCursor), 0.01);
    tooltip.PlaceAtCurrentSize();
    tooltip.Show(fadeIn ? itemtooltip::kFadeIn : itemtooltip::kFadeNone);
}

void HideActionTooltip(int32_t quickKey)
{
    itemtooltip::ItemTooltipManager* manager = itemtooltip::ItemTooltipManager::Find();
    if (manager == nullptr)
        return;
    if (itemtooltip::FloatingItemTooltip* tooltip = ActionTooltipFor(quickKey).Current(*manager))
        tooltip->Hide();
}

} // namespace

void InstallItemTooltipHooks()
{
    qvgui::GetHudHooks().showItemTooltip = &ShowActionTooltip;
    qvgui::GetHudHooks().hideItemTooltip = &HideActionTooltip;
}

std::unique_ptr<ILogicHandler> CreateItemTooltipManager(qvgui::BindingRegistry& registry)
{
    static ClientTooltipHost host;
    return std::make_unique<itemtooltip::ItemTooltipManager>(registry, host);
}

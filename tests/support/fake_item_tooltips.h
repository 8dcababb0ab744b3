// Item tooltips for the item windows' tests: each tooltip records what a window does to it, and the
// manager keeps every tooltip it made.
#pragma once

#include "gui/placement/tooltip_placement.h"
#include "logic/inventory/inventory_host.h"
#include "model/items/item.h"

#include <memory>
#include <optional>
#include <vector>

// A floating tooltip that records what the window does to it.
struct FakeTooltip final : FloatingTooltip
{
    void SetItem(int32_t id) override { itemId = id; }
    // Leaves itemId alone, so a test can tell a tooltip given a copy from one given an id.
    void SetItemCopy(const Item& item) override { copy = item; }
    void SetContainer(int32_t id) override { containerId = id; }
    void Show(int32_t fadeMode) override
    {
        shown = true;
        // Each call adds an entry, even when the tooltip is already shown, and Hide removes none.
        // The list's size is therefore the number of Show calls.
        fades.push_back(fadeMode);
    }
    void Hide() override { shown = false; }
    bool WindowVisible() const override { return shown; }
    // Nothing in the fake changes this or the focus flag; a test sets them to play the user's
    // part.
    bool MovedAway() const override { return movedAway; }
    bool FocusedSincePlacement() const override { return focused; }
    void SetKeptOpen(bool kept) override { keptOpen = kept; }
    itemtooltip::PlacementList& Placement() override { return placement; }
    // Only counts the request; the placement list stays as the window filled it.
    void PlaceAtCurrentSize() override { ++placements; }
    irr::gui::IGUIElement* Element() override { return nullptr; }

    int32_t itemId = -1;
    std::optional<Item> copy;
    int32_t containerId = -1;
    bool shown = false;
    bool movedAway = false;
    bool focused = false;
    bool keptOpen = false;
    int placements = 0;
    std::vector<int32_t> fades;
    itemtooltip::PlacementList placement;
};

struct FakeTooltips final : ItemTooltips
{
    FloatingTooltip* CreateTooltip(int32_t itemId, int32_t containerId) override
    {
        // Each tooltip has its own allocation, so pointers handed out earlier stay valid when the
        // vector grows.
        made.push_back(std::make_unique<FakeTooltip>());
        made.back()->itemId = itemId;
        made.back()->containerId = containerId;
        return made.back().get();
    }
    FloatingTooltip* CreatePlacedTooltip(int32_t itemId, int32_t containerId) override
    {
        // A tooltip made this way is listed in both made and placedByDefault, under the same
        // pointer.
        FloatingTooltip* tooltip = CreateTooltip(itemId, containerId);
        placedByDefault.push_back(tooltip);
        return tooltip;
    }
    // Records the release without destroying anything, so a test can still examine the tooltip
    // afterwards. It lives as long as this manager.
    void Release(FloatingTooltip* tooltip) override { released.push_back(tooltip); }

    std::vector<std::unique_ptr<FakeTooltip>> made;
    std::vector<FloatingTooltip*> released;
    std::vector<FloatingTooltip*> placedByDefault;
};

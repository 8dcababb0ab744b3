// What the HUD widgets need of the windows above them (item windows, tooltips, the target options'
// manager). The client fills the table at set-up; tests put doubles there; each caller skips an empty hook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Item;

namespace qvgui
{

struct HudHooks
{
    // The item context menu for an item, at the mouse cursor.
    void (*openItemContextMenu)(const Item& item) = nullptr;
    // The dragged item's icon under the cursor.
    void (*showItemDragIcon)(const Item& item) = nullptr;
    // The action bar's floating item tooltip for an item on the player's ship: shown (fade in), refreshed
    // while visible, hidden (fade out). The quick key tells the shared bar tooltip (0 or more) from a
    // private one placed around the cursor (below 0).
    void (*showItemTooltip)(int32_t quickKey, int32_t itemId, int32_t containerId, bool fadeIn) = nullptr;
    void (*hideItemTooltip)(int32_t quickKey) = nullptr;
    // The item tooltip's search of the windows that list items (inventories, property, trade goods, the
    // item links): true with a copy of the item and the name of the place it lies in.
    bool (*findListedItem)(int32_t itemId, int32_t containerId, Item& item, std::wstring& location) = nullptr;
    // Lays the floating target-options panel out again when it is open.
    void (*refreshOpenTargetOptions)() = nullptr;
};

HudHooks& GetHudHooks();

} // namespace qvgui

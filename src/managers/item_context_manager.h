// The one item context menu that every item list opens, and the drag icon of items dragged out of a list.
#pragma once

#include "managers/base_inventory_manager.h"

#include <cstdint>
#include <vector>

class Item;

namespace managers
{

class ItemContextManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ItemContextManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ItemContextManager* Find() { return LogicManager::Find<ItemContextManager>(kName); }

    // Opens the menu at the mouse cursor for the items of the owner (a ship, the docked station or the
    // storage locker); source 0 ship inventory or HUD, 1 station items, 2 storage locker.
    virtual void ShowMenuAtCursor(const std::vector<const Item*>& items, int32_t ownerId, int32_t source) = 0;
    // Shows the first dragged item's icon, with the count of dragged items, under the cursor.
    virtual void SetDragIcon(const Item* first, int32_t count) = 0;
};

} // namespace managers

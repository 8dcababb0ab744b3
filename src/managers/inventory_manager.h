// The inventory window of one ship (the player's own is registered as "InventoryManager").
#pragma once

#include "managers/base_inventory_manager.h"
#include "model/items/item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace managers
{

class InventoryManager : public BaseInventoryManager
{
public:
    static constexpr const char* kName = "InventoryManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static InventoryManager* Find() { return LogicManager::Find<InventoryManager>(kName); }

    // A window registered under another name (one opened for another ship).
    static InventoryManager* Find(const std::string& name) { return LogicManager::Find<InventoryManager>(name); }

    // Matches the window's rows with the items of the ship it shows again.
    virtual void MatchShipItems() = 0;
    // The ship the window shows (0: the player's own).
    virtual void SetShownShipId(int32_t shipId) = 0;
    // When the window last asked the server for its ship's items, in calendar seconds.
    virtual void SetLastRequestTime(int64_t seconds) = 0;

    // Whether the window's element exists and shows.
    virtual bool WindowShown() = 0;
    // The next RefreshAndShow opens the window ("shipInventoryDialog").
    virtual void MarkToOpen() = 0;
    // Refills the window, stamps it and shows it when it was marked to open.
    virtual void RefreshAndShow() = 0;
    // The further value the server sends with a ship's item list.
    virtual void SetFurtherValue(int32_t value) = 0;
    // The ship's two values and two texts the server sends beyond its item list.
    virtual void SetSecondaryInfo(int32_t valueA, int32_t valueB, const std::string& textA,
                                  const std::string& textB) = 0;
    // The window's own item list: emptied, and items added in order (the window keeps them).
    virtual void ClearItems() = 0;
    virtual void AddItem(std::unique_ptr<Item> item) = 0;
};

} // namespace managers

// The storage locker window: it holds the locker's items itself.
#pragma once

#include "managers/base_inventory_manager.h"
#include "model/items/item_container.h"

#include <cstdint>
#include <string>

namespace managers
{

// What the server says of the locker; the window keeps every value it is given.
struct LockerValues
{
    bool statusReceived = false;
    int32_t galaxyId = 0;
    std::wstring galaxyName;
    int32_t baseId = 0;
    std::wstring baseName;
    int64_t transferCost = 0;
    int64_t credits = 0;
    int64_t capacity = 0;
    int64_t upgradeCost = 0;
};

// An item-list window whose item actions the item context menu reaches, and the locker's container itself.
class TSLManager : public BaseInventoryManager, public Itemcontainer
{
public:
    static constexpr const char* kName = "TSLManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static TSLManager* Find() { return LogicManager::Find<TSLManager>(kName); }

    // The id the server names the locker's container by.
    virtual int32_t ContainerId() const = 0;
    // Takes the item's whole quantity (nothing when it is not held), then rebuilds the rows.
    virtual void RemoveItem(int32_t itemId) = 0;
    // Rebuilds the table rows from the locker's items.
    virtual void RefreshRows() = 0;
    // Refreshes the whole window.
    virtual void RefreshTSLItems() = 0;

    // The id the server names the locker's container by, as the locker's status gives it.
    virtual void SetContainerId(int32_t id) = 0;
    // "tsl_transfer_visible" and "tsl_manage_visible".
    virtual void SetTransferVisible(bool visible) = 0;
    virtual void SetManageVisible(bool visible) = 0;
    // "static_transfercost_text", "static_creds_text", "static_storage_text" and "static_info_text".
    virtual void SetTransferCostText(const std::wstring& text) = 0;
    virtual void SetCreditsText(const std::wstring& text) = 0;
    virtual void SetStorageText(const std::wstring& text) = 0;
    virtual void SetInfoText(const std::wstring& text) = 0;

    // The game status's reset at login and logout: no items, no container, station or galaxy, no figures.
    void ResetLocker()
    {
        Clear();
        SetContainerId(0);
        locker.galaxyId = 0;
        locker.baseId = 0;
        locker.transferCost = 0;
        locker.credits = 0;
        locker.capacity = 0;
        locker.upgradeCost = 0;
    }

    LockerValues locker;
};

} // namespace managers

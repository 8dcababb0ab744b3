// The storage locker window: it holds the locker's items itself.
#pragma once

#include "model/items/item_container.h"
#include "services/logic_manager.h"

#include <cstdint>

namespace managers
{

class TSLManager : public ILogicHandler, public Itemcontainer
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
};

} // namespace managers

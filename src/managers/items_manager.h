// The station's items tab: the docked station's own items. The tab is a ship inventory window as well, so
// this contract is a side interface of its handler rather than a handler of its own.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class ItemsManager
{
public:
    static constexpr const char* kName = "ItemsManager";
    virtual ~ItemsManager() = default;
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ItemsManager* Find() { return LogicManager::Find<ItemsManager>(kName); }

    // The station's items changed: the tab rebuilds its table.
    virtual void RefreshItems() = 0;
};

} // namespace managers

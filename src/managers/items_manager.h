// The station's items tab: the docked station's own items.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class ItemsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ItemsManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ItemsManager* Find() { return LogicManager::Find<ItemsManager>(kName); }

    // The station's items changed: the tab rebuilds its table.
    virtual void RefreshItems() = 0;
};

} // namespace managers

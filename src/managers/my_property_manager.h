// The possessions window, which keeps the list of open inventory windows.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace managers
{

class InventoryManager;

class MyPropertyManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "MyPropertyManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static MyPropertyManager* Find() { return LogicManager::Find<MyPropertyManager>(kName); }

    // Refills every open inventory window.
    virtual void MatchAllInventories() = 0;
    // The inventory windows open now, in the order they were opened.
    virtual std::vector<InventoryManager*> OpenInventoryWindows() = 0;
    // Every open inventory window emits its refresh signal.
    virtual void RefreshAllInventories() = 0;
    // Asks the server again for the possessions list.
    virtual void RefreshWindow() = 0;
    // The inventory window open for that ship, or null.
    virtual InventoryManager* FindInventoryForShip(int32_t shipId) = 0;
    // Rebuilds the possessions table from the property list when the window is ready.
    virtual void RebuildPossessions() = 0;
    // Keeps a window opened for another ship at the end of the list of open windows.
    virtual void AddInventoryWindow(std::unique_ptr<InventoryManager> window) = 0;
};

} // namespace managers

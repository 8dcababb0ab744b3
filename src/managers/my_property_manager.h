// The possessions window, which keeps the list of open inventory windows.
#pragma once

#include "services/logic_manager.h"

class MyPropertyManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "MyPropertyManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static MyPropertyManager* Get() { return LogicManager::Find<MyPropertyManager>(kName); }

    // Refills every open inventory window.
    virtual void MatchAllInventories() = 0;
};

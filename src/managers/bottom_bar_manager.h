// The bottom bar as the server messages see it.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class BottomBarManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "BottomBarManager";

    // The manager when the logic manager holds one under kName; else null.
    static BottomBarManager* Find() { return LogicManager::Find<BottomBarManager>(kName); }

    // Places the bar once the player is in the game.
    virtual void OnHello() = 0;
};

} // namespace managers

// The game store window.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class StoreManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "StoreManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static StoreManager* Find() { return LogicManager::Find<StoreManager>(kName); }

    // Shows the player's Space Points and subscription days again (the game status's values).
    virtual void FormatTimeRemaining() = 0;
};

} // namespace managers

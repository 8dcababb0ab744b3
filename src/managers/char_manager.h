// The character window.
#pragma once

#include "services/logic_manager.h"

class CharManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "CharManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static CharManager* Get() { return LogicManager::Find<CharManager>(kName); }

    // Shows the player's kills, level, death debt and Space Points (the game status's values).
    virtual void SetKills() = 0;
};

// The character sheet window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class CharManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "CharManager";

    // The manager when the logic manager holds one under kName; else null.
    static CharManager* Find() { return LogicManager::Find<CharManager>(kName); }

    // Shows every part of the sheet again (after the server's greeting).
    virtual void RefreshAll() = 0;
    // Shows the player's kills, level, death debt and Space Points (the game status's values).
    virtual void SetKills() = 0;
};

} // namespace managers

// The active tweaks window: the buffs on the player's ship.
#pragma once

#include "managers/ship_info_manager.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace managers
{

class TweakManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TweakManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static TweakManager* Find() { return LogicManager::Find<TweakManager>(kName); }

    // Replaces the tweak list: (buff id, buff) in buff-id order.
    virtual void SetTweaks(std::vector<std::pair<uint8_t, BuffEntry>> tweaks) = 0;
    // Rebuilds the window from the list.
    virtual void RefreshTweaks() = 0;
};

} // namespace managers

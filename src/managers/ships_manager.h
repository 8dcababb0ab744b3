// The station's ships window as the server messages see it: the skins the player owns.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>

class VisageSkin;

class ShipsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ShipsManager";
    static ShipsManager* Get() { return LogicManager::Find<ShipsManager>(kName); }

    // Appends a skin the player owns (the manager takes it) and its flag; the skin and flag lists stay
    // parallel.
    virtual void AddOwnedSkin(VisageSkin* skin, uint8_t flag) = 0;
    // Shows the skin lists again.
    virtual void RebuildSkinView() = 0;
};

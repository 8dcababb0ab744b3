// The moderator window as the server messages see it: the two buttons the server's greeting allows.
#pragma once

#include "services/logic_manager.h"

namespace managers
{

class ModeratorManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ModeratorManager";

    // The manager when the logic manager holds one under kName; else null.
    static ModeratorManager* Find() { return LogicManager::Find<ModeratorManager>(kName); }

    // Its bound values "button_ban_visible" and "button_mod_visible".
    virtual void SetBanButtonVisible(bool visible) = 0;
    virtual void SetModButtonVisible(bool visible) = 0;
};

} // namespace managers

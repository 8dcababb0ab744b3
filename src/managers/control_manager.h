// The station's control tab.
#pragma once

#include "services/logic_manager.h"

class ControlManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ControlManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static ControlManager* Get() { return LogicManager::Find<ControlManager>(kName); }

    // The tab refreshes the docked station's data on its next frame step.
    virtual void SetRefreshPending() = 0;
};

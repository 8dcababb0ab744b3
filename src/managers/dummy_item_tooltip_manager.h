// The item links' tooltip: shows the item of a name that the player does not carry, asking the server for a
// sample of it when the dummy items hold none of that name.
#pragma once

#include "services/logic_manager.h"

#include <string>

namespace managers
{

class DummyItemTooltipManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "DummyItemTooltipManager";

    // The manager when the logic manager holds one under kName; else null.
    static DummyItemTooltipManager* Find() { return LogicManager::Find<DummyItemTooltipManager>(kName); }

    virtual void RequestItem(const std::wstring& name) = 0;
};

} // namespace managers

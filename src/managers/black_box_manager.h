// The black box window: long texts from the server (its own texts and the answer to the chat's "help").
#pragma once

#include "services/logic_manager.h"

#include <string>

namespace managers
{

class BlackBoxManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "BlackBoxManager";

    // The manager when the logic manager holds one under kName; else null.
    static BlackBoxManager* Find() { return LogicManager::Find<BlackBoxManager>(kName); }

    // Shows the window with the text (single-byte characters, each shown as one character).
    virtual void ShowText(const std::string& text) = 0;
};

} // namespace managers

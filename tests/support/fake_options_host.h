// An OptionsHost for the options manager's tests: the settings a test gives, a chat dialog it may give,
// and font reloads recorded in one ordered list.
#pragma once

#include "logic/options/options_manager.h"

#include <string>
#include <vector>

class FakeOptionsHost final : public OptionsHost
{
public:
    Config* GetConfig() override { return config; }
    irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) override
    {
        return name == OptionsManager::kChatDialog && instance == 1 ? chat : nullptr;
    }
    void LoadFonts(int32_t size) override { calls.push_back("fonts " + std::to_string(size)); }

    Config* config = nullptr;
    irr::gui::IGUIElement* chat = nullptr;
    std::vector<std::string> calls;
};

// A CharacterHost for the character windows' tests: string-table texts as "<id>" (or from the table a test
// gives), the dialogs and GUI a test gives, the settings a test gives, and the sounds played and texts copied, recorded.
#pragma once

#include "logic/character/character_host.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class FakeCharacterHost final : public CharacterHost
{
public:
    std::wstring GetString(const char* id) override
    {
        if (strings)
            return strings(id);
        return L"<" + std::wstring(id, id + std::strlen(id)) + L">";
    }
    qvgui::QVGUIFactory* Dialogs() override { return dialogs; }
    qvgui::QVGUIEnvironment* Gui() override { return gui; }
    Config* GetConfig() override { return config; }
    void PlaySound(const std::string& file) override { sounds.push_back(file); }
    bool Docked() override { return docked; }
    bool CopyToClipboard(const std::string& text) override
    {
        copied.push_back(text);
        return true;
    }

    std::function<std::wstring(const char*)> strings;
    qvgui::QVGUIFactory* dialogs = nullptr;
    qvgui::QVGUIEnvironment* gui = nullptr;
    Config* config = nullptr;
    bool docked = false;
    std::vector<std::string> sounds;
    std::vector<std::string> copied;
};

// What the character windows' managers need of the client application: the dialog factory and GUI (none
// without them), the settings, the interface sound and the clipboard. The client's host reaches them through
// WindowHooks (character_windows.cpp); tests put a double here.
#pragma once

#include <string>

class Config;

namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui

class CharacterHost
{
public:
    virtual ~CharacterHost() = default;
    // A string-table text (the id itself without a table).
    virtual std::wstring GetString(const char* id) = 0;
    virtual qvgui::QVGUIFactory* Dialogs() = 0;
    virtual qvgui::QVGUIEnvironment* Gui() = 0;
    virtual Config* GetConfig() = 0;
    // Plays a file of the sound folder in the effects category at the default volume.
    virtual void PlaySound(const std::string& file) = 0;
    // Whether the player is docked inside a station.
    virtual bool Docked() = 0;
    // Puts the text (UTF-8) on the system clipboard; false when there is no clipboard.
    virtual bool CopyToClipboard(const std::string& text) = 0;
};

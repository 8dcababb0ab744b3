// Writing the settings file from a window: a write that fails is logged and told to the player, whose
// changes would otherwise be lost at the next start without a word.
#pragma once

class Config;

// The texts of the box shown when the settings file cannot be written.
inline constexpr const wchar_t* kConfigSaveErrorText =
    L"Error saving the configuration, please make sure the game has permission to write to configs/";
inline constexpr const wchar_t* kConfigSaveErrorCaption = L"Error saving the configuration";

// Writes the settings document when there is one; false (logged, the box shown) when the write failed.
// Without a settings object or document there is nothing to write: true.
bool SaveSettingsFile(Config* config);

/*
 * Gives the session's shared values their start values, and hands out hotkey records and the
 * hotkey signal by reference.
 */
#include "services/game_values.h"

int64_t FrameDeltaMs = 0;
float FrameDeltaSeconds = 0.0f;
bool WindowInForeground = false;
int64_t WorldEntryTime = -2;
int32_t CurrentGalaxyId = 0;
int64_t GalaxyEnteredTime = 0;
CurrentGalaxyValues CurrentGalaxy;
uint32_t AmbientColor = 0xFF7D7D7D;
std::string PlayerCharacterName;
std::string PendingHelpText;
bool AlternativeTitleBar = false;
bool HideInterfaceToggles = false;
bool BackgroundDetectionOff = false;
std::set<int32_t> ShipActionIdSet;
std::map<int32_t, QuickKeyRecord> QuickKeyTable;

HotkeySlot& GetHotkeySlot(int32_t hotkey)
{
    // Even a plain lookup inserts a missing number. References stay valid while other hotkeys are
    // added.
    return QuickKeyTable[hotkey];
}

sigslot::signal1<int32_t>& HotkeyChanged()
{
    static sigslot::signal1<int32_t> signal;
    return signal;
}

DetailSettingsRecord::DetailSettingsRecord()
{
    // The header gives these arrays no initialisers, so both are filled here.
    for (int32_t i = 0; i < kDetailPurposes; ++i)
    {
        factors[i] = -1.0f;
        weights[i] = 1.0f;
    }
}

DetailSettingsRecord DetailSettings;
LagKillerState LagKiller;

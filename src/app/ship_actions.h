// The ship-control key actions: each frame the held state of every bound action, the commands of the
// windows and the camera, and the ship's own actions (steering, fire, weapon choice, dock, jump, hotkeys)
// run from one table.
#pragma once

#include "game/autopilot.h"
#include "gui/input/input_actions.h"

#include <array>
#include <cstdint>
#include <string_view>

class SpaceObject;

// The commands of the window and camera keys, true in the frame their key went down (mHIDE_UI: while held).
struct KeyCommandStateRecord
{
    std::array<bool, input::kCommandCount> commands{};
    // False for a name that is not a command.
    bool operator[](std::string_view name) const;
};
extern KeyCommandStateRecord KeyCommandState;
// Whether the previous-modifier key (action 16) is held; refreshed every frame.
extern bool mPREVIOUSMODIFIER;

// Whether the action's input is held (as of the last ProcessKeyActions).
bool IsActionActive(int32_t actionId);

// Steps that belong to later subsystems; an empty entry is skipped.
struct KeyActionHooks
{
    // The chat's input line has the keyboard: the key actions rest.
    bool (*chatInputActive)() = nullptr;
    // Manual steering and the jump stop the autopilot.
    void (*autopilotStop)() = nullptr;
    // The docked station window's undock (the dock key while docked).
    void (*undock)() = nullptr;
    // The hyperspace-out effect around the player's ship after a jump request.
    void (*startHyperspaceOut)(SpaceObject& ship) = nullptr;
    // The galaxy-map dialog "galaxyMapDialog" is open with a galaxy chosen: its id (the autopilot key flies
    // there).
    bool (*openGalaxyMapChoice)(int32_t& galaxyId) = nullptr;
    // The weapon window shows the weapon the keys chose.
    void (*weaponSelected)(int32_t itemId) = nullptr;
    // A sound of the interface by file name ("predock.wav").
    void (*playInterfaceSound)(const char* file) = nullptr;
};
KeyActionHooks& GetKeyActionHooks();

// The input stage: the actions' held states, the previous modifier and the commands, then the ship's
// actions. Nothing while the chat's input line is active.
void ProcessKeyActions();
// The ship's actions of this frame: pressed holds the actions whose input went down, changed those whose
// held state changed.
void DispatchShipAction(const std::array<bool, 128>& pressed, const std::array<bool, 128>& changed);

// Docks at the nearest base in reach that allows it (or asks a ship in reach for a trade); without one
// says "Cannot dock: Not in range.".
void DockOrStartTrade();
// Reports the ship's position, asks to jump through the wormhole and starts the hyperspace-out effect.
void RequestWormholeJump(int32_t wormholeId);
// Uses the item on the hotkey (0 to 19): selects a weapon, uses or equips another item.
void UseHotkey(int32_t hotkey);
// The weapon the weapon keys act on (0: none); the item messages write it too.
int32_t& CurrentWeaponItemId();
